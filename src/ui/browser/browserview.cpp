/*
 * Joins the toolbar, message bar, listings and path bar to one browser model. Actions and listing
 * events call the model, and its signals bring the widgets back into step through showViewMode,
 * showStatus, showMessage and showPreview, which read the current state and can be called at any
 * time. New folder, rename and info requests go to the application model as sheets. Deletion first
 * passes through confirmDelete, which keeps the items until the message box is answered.
 */
#include "ui/browser/browserview.h"

#include "core/accounts/favoritesstore.h"
#include "ui/browser/browsertexts.h"
#include "ui/browser/browsertoolbar.h"
#include "ui/browser/iconsgrid.h"
#include "ui/browser/listingarea.h"
#include "ui/browser/listingtable.h"
#include "ui/browser/messagebar.h"
#include "ui/browser/pathbar.h"
#include "ui/browser/previewwindow.h"
#include "ui/common/busyindicator.h"
#include "ui/common/dialogpresenter.h"
#include "ui/common/placeholderview.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// In seconds; it must agree with the "1 hour" in the menu text of the pre-signed URL.
constexpr qint64 kLinkLifetime = 3600;

// Made without a parent; the layout it is added to gives it one.
QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A status that lets clicks and drags through to the listing below.
PlaceholderView *passivePlaceholder(Symbol symbol, const QString &title)
{
    auto *placeholder = new PlaceholderView(symbol, title, QString());
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeholder->hide();
    return placeholder;
}

} // namespace

BrowserView::BrowserView(AppModel *model, ShellServices services, QWidget *parent)
    : QWidget(parent), m_model(model), m_browser(model->browser()), m_services(std::move(services)),
      m_toolbar(new BrowserToolbar(m_browser)), m_messageBar(new MessageBar),
      m_listingArea(new ListingArea), m_table(new ListingTable(m_browser)),
      m_grid(new IconsGrid(m_browser)), m_pathBar(new PathBar(m_browser)),
      m_spinner(new BusyIndicator(nullptr, 32)),
      m_couldNotLoad(new PlaceholderView(Symbol::ExclamationmarkTriangle,
                                         QStringLiteral("Could Not Load"), QString(),
                                         QStringLiteral("Try Again"))),
      m_emptyFolder(passivePlaceholder(Symbol::Folder, QStringLiteral("Empty Folder"))),
      m_noResults(passivePlaceholder(Symbol::MagnifyingGlass, QStringLiteral("No Results")))
{
    // The widgets in this column were made without a parent, and addWidget makes them children of
    // the view.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(divider());
    layout->addWidget(m_messageBar);
    // Only the listing area stretches, so it takes the height that the bars leave, including the
    // message bar's while that is hidden.
    layout->addWidget(m_listingArea, 1);
    layout->addWidget(divider());
    layout->addWidget(m_pathBar);

    m_listingArea->addListing(m_table);
    m_listingArea->addListing(m_grid);
    m_emptyFolder->setDescription(QStringLiteral("Drag files here to upload them."));
    // The failed listing covers the rows it could not list.
    m_couldNotLoad->setAutoFillBackground(true);
    m_couldNotLoad->setBackgroundRole(QPalette::Base);
    // Unlike the other statuses this one keeps its mouse events, since its button must be
    // clickable.
    m_couldNotLoad->hide();
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->hide();
    // The listing area takes each status while it shows; until then they are the view's.
    for (QWidget *status :
         {static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_couldNotLoad),
          static_cast<QWidget *>(m_emptyFolder), static_cast<QWidget *>(m_noResults)})
        status->setParent(this);
    m_messageBar->hide();
    connect(m_couldNotLoad, &PlaceholderView::buttonClicked, m_browser, &BrowserModel::load);
    // The click only clears the message in the model; errorMessageChanged then hides the bar
    // through showMessage.
    connect(m_messageBar, &MessageBar::closeClicked, m_browser, &BrowserModel::clearErrorMessage);

    // Delete and Backspace act on the listing that has focus, never on a text field.
    auto *deleteSelection = new QAction(QStringLiteral("Delete"), this);
    deleteSelection->setShortcuts(
        {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)});
    // Focus in either listing or in one of its children is enough. The default context would cover
    // the whole window, the filter field included.
    deleteSelection->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_table->addAction(deleteSelection);
    m_grid->addAction(deleteSelection);
    connect(deleteSelection, &QAction::triggered, this,
            [this] { confirmDelete(m_browser->selectedItems()); });

    connect(m_table, &ListingTable::itemOpened, this, &BrowserView::open);
    connect(m_grid, &IconsGrid::itemOpened, this, &BrowserView::open);
    connect(m_table, &ListingTable::menuRequested, this, &BrowserView::showMenu);
    connect(m_grid, &IconsGrid::menuRequested, this, &BrowserView::showMenu);
    connect(m_listingArea, &ListingArea::filesDropped, m_browser, &BrowserModel::upload);

    BrowserToolbar *bar = m_toolbar;
    connect(bar->backAction(), &QAction::triggered, m_browser, &BrowserModel::goBack);
    connect(bar->forwardAction(), &QAction::triggered, m_browser, &BrowserModel::goForward);
    for (QAction *view : {bar->listAction(), bar->iconsAction(), bar->treeAction()}) {
        // The view sets only the model's mode. The listing and the checked button follow from
        // viewModeChanged.
        connect(view, &QAction::triggered, this,
                [this, view] { m_browser->setViewMode(BrowserViewMode(view->data().toInt())); });
    }
    connect(bar->newFolderAction(), &QAction::triggered, this,
            [this] { m_model->setSheet(AppSheet::newFolder()); });
    connect(bar->uploadAction(), &QAction::triggered, m_browser, &BrowserModel::uploadPanel);
    connect(bar->downloadAction(), &QAction::triggered, this,
            [this] { m_browser->downloadPanel(m_browser->selectedItems()); });
    connect(bar->deleteAction(), &QAction::triggered, this,
            [this] { confirmDelete(m_browser->selectedItems()); });
    connect(bar->refreshAction(), &QAction::triggered, m_browser, &BrowserModel::load);

    // The list deduces a single pointer type, so only signals with the same signature fit in it;
    // one with other arguments needs its own connect. Several may fire for one change, which is
    // harmless because showStatus works out the status from scratch.
    for (auto changed :
         {&BrowserModel::isLoadingChanged, &BrowserModel::itemsChanged,
          &BrowserModel::listingErrorChanged, &BrowserModel::searchTextChanged,
          &BrowserModel::viewModeChanged, &BrowserModel::rowsChanged, &BrowserModel::rowsReset})
        connect(m_browser, changed, this, &BrowserView::showStatus);
    connect(m_browser, &BrowserModel::viewModeChanged, this, &BrowserView::showViewMode);
    connect(m_browser, &BrowserModel::errorMessageChanged, this, &BrowserView::showMessage);
    connect(m_browser, &BrowserModel::quickLookUrlChanged, this, &BrowserView::showPreview);
    // Signals report only later changes, so the state the model already has is shown here.
    showViewMode();
    showStatus();
    showMessage();
    showPreview();
}

BrowserView::~BrowserView()
{
    // The preview goes with the view: it must not come back when the next bucket opens.
    if (m_preview && m_preview->isVisible())
        m_browser->setQuickLookUrl(std::nullopt);
    // Deleting the preview here also takes it out of the view's children, so QWidget's destructor
    // does not delete it again. It is null if nothing was previewed.
    delete m_preview;
}

void BrowserView::showViewMode()
{
    // List and Tree share the table; only Icons uses the grid.
    QWidget *listing = m_browser->viewMode() == BrowserViewMode::Icons
                           ? static_cast<QWidget *>(m_grid)
                           : static_cast<QWidget *>(m_table);
    // Read before the swap, because hiding the focused listing moves the focus away. Keyboard use
    // then continues in the new listing, while focus elsewhere, such as in the filter, stays where
    // it is.
    const bool hadFocus = m_table->hasFocus() || m_grid->hasFocus();
    m_listingArea->showListing(listing);
    if (hadFocus)
        listing->setFocus();
}

// Picks at most one status to lay over the listing; the order of the tests decides when several
// apply.
void BrowserView::showStatus()
{
    const bool loading = m_browser->isLoading();
    // The grid and the table draw from different lists of the model, so emptiness is judged by the
    // one on show.
    const bool shows = m_browser->viewMode() == BrowserViewMode::Icons
                           ? !m_browser->displayedItems().isEmpty()
                           : !m_browser->displayedRows().isEmpty();
    QWidget *status = nullptr;
    // The spinner appears only while nothing is listed yet, so a refresh keeps the present items
    // in view. It comes before the error: trying again after a failure that left no items shows
    // the spinner instead of the old message.
    if (loading && m_browser->items().isEmpty()) {
        status = m_spinner;
    } else if (m_browser->listingError()) {
        // Tested before the rows, so a failed refresh covers items left from an earlier listing.
        m_couldNotLoad->setDescription(*m_browser->listingError());
        status = m_couldNotLoad;
    } else if (loading || shows) {
        // A load in progress gets no verdict: if items exist but the filter "abc" hides them all,
        // "No Results" waits until loading ends.
        status = nullptr;
    } else if (m_browser->searchText().isEmpty()) {
        status = m_emptyFolder;
    } else {
        m_noResults->setDescription(QStringLiteral("No items match \u201C") +
                                    m_browser->searchText() + QStringLiteral("\u201D."));
        status = m_noResults;
    }
    // Null is passed on as well, which clears the previous status.
    m_listingArea->setStatus(status);
}

void BrowserView::showMessage()
{
    // The text is set before the bar is shown, so an earlier message does not appear first. When
    // the message is cleared, the old text stays in the hidden bar.
    const std::optional<QString> &message = m_browser->errorMessage();
    if (message)
        m_messageBar->setText(*message);
    m_messageBar->setVisible(message.has_value());
}

// Follows the model's quick look URL: null closes the window, and a value makes it if needed,
// loads the file and brings it to the front.
void BrowserView::showPreview()
{
    const std::optional<QUrl> &url = m_browser->quickLookUrl();
    if (!url) {
        if (m_preview && m_preview->isVisible())
            m_preview->close();
        return;
    }
    // One window serves all files and is made on the first preview. The move below puts centre on
    // centre: with the main window's centre at 600, 400 and a preview of 400 by 300, whose own
    // centre is 199, 149, the corner goes to 401, 251.
    if (!m_preview) {
        m_preview = new PreviewWindow(m_services.dialogs, m_services.urls, this);
        // Closing the window clears the URL in the model, so the two agree. The lambda holds the
        // model and not the view, so it needs nothing from a view that is being destroyed.
        connect(m_preview, &PreviewWindow::closed, m_browser,
                [browser = m_browser] { browser->setQuickLookUrl(std::nullopt); });
        // Over the main window, where the double click was; the window manager may still move it.
        m_preview->move(window()->geometry().center() - m_preview->rect().center());
    }
    // A file already on show is not loaded again, only raised; a hidden window loads its file anew
    // even when the path is the same.
    const QString path = url->toLocalFile();
    if (path != m_preview->path() || !m_preview->isVisible())
        m_preview->showFile(path);
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void BrowserView::open(const BrowserItem &item)
{
    if (item.isFolder)
        m_browser->navigate(item.key);
    else
        m_browser->quickLook(item);
}

// Builds the menu for the given items, or for the empty background when there are none. The menu
// deletes itself once closed, so it must not be kept. Its actions run after this method returns,
// which is why the lambdas capture items by value.
QMenu *BrowserView::contextMenu(const QList<BrowserItem> &items)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    BrowserModel *browser = m_browser;
    AppModel *model = m_model;
    if (items.isEmpty()) {
        menu->addAction(QStringLiteral("New Folder"), model,
                        [model] { model->setSheet(AppSheet::newFolder()); });
        menu->addAction(QStringLiteral("Upload Files\u2026"), browser, &BrowserModel::uploadPanel);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Refresh"), browser, &BrowserModel::load);
        return menu;
    }
    const bool single = items.size() == 1;
    // A copy, as the caller's list may be gone by the time an entry is chosen.
    const BrowserItem first = items.first();
    if (single) {
        menu->addAction(first.isFolder ? QStringLiteral("Open") : QStringLiteral("Quick Look"),
                        this, [this, first] { open(first); });
        menu->addAction(QStringLiteral("Get Info"), model,
                        [model, first] { model->setSheet(AppSheet::objectInfo(first)); });
        // These refer to the model's own state, which can change while the menu is open; the
        // favourite entry therefore captures copies of the id and the bucket name.
        const std::optional<Account> &account = browser->account();
        const std::optional<QString> &bucket = browser->bucket();
        if (first.isFolder && account && bucket) {
            // The label reflects the favourites at the moment the menu is built.
            const bool favorite =
                model->favorites()->favorite(account->id, *bucket, first.key).has_value();
            menu->addAction(favorite ? QStringLiteral("Remove from Favorites")
                                     : QStringLiteral("Add to Favorites"),
                            model, [model, id = account->id, bucket = *bucket, first] {
                                model->toggleFavorite(id, bucket, first.key, first.name());
                            });
        }
        menu->addSeparator();
    }
    menu->addAction(QStringLiteral("Download"), browser,
                    [browser, items] { browser->downloadPanel(items); });
    // A pre-signed URL is offered for one file only, not for a folder or several items.
    if (single && !first.isFolder) {
        menu->addAction(QStringLiteral("Copy Pre-signed URL (1 hour)"), browser,
                        [browser, first] { browser->copyPresignedUrl(first, kLinkLifetime); });
    }
    if (single) {
        menu->addAction(QStringLiteral("Rename\u2026"), model,
                        [model, first] { model->setSheet(AppSheet::renameItem(first)); });
    }
    menu->addSeparator();
    // Deletes the items the menu was opened for, whereas the toolbar and the keyboard take the
    // selection at the time they are used.
    menu->addAction(QStringLiteral("Delete"), this, [this, items] { confirmDelete(items); });
    return menu;
}

void BrowserView::showMenu(const QList<BrowserItem> &items, const QPoint &globalPosition)
{
    // popup returns at once and leaves the menu open; exec would block here until it closed.
    contextMenu(items)->popup(globalPosition);
}

void BrowserView::confirmDelete(const QList<BrowserItem> &items)
{
    // A non-empty m_confirmDelete also marks that a box is open, so pressing Delete twice asks
    // once. With nothing selected there is no question at all.
    if (items.isEmpty() || !m_confirmDelete.isEmpty())
        return;
    // Stored before the box is requested, so the items are in place even if the answer comes
    // during the confirm call.
    m_confirmDelete = items;
    const DialogPresenter::Confirmation confirmation{
        QStringLiteral("Cairnbox"), BrowserTexts::deleteTitle(items),
        QStringLiteral("Deleted objects cannot be recovered."), QStringLiteral("Delete")};
    // The answer may arrive after the view is gone, for example when another bucket was opened;
    // the QPointer is null then and nothing is deleted.
    m_services.dialogs->confirm(
        this, confirmation, [view = QPointer<BrowserView>(this)](bool remove) {
            if (!view)
                return;
            // Taking the items empties the member whatever the answer, so a cancelled box does not
            // block the next one. It happens before deleteItems, which works on the local list.
            const QList<BrowserItem> items = std::exchange(view->m_confirmDelete, {});
            if (remove)
                view->m_browser->deleteItems(items);
        });
}

// Null until showPreview first makes the window.
PreviewWindow *BrowserView::previewWindow() const
{
    return m_preview;
}
