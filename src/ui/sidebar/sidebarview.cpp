/*
 * Builds the sidebar, a title row with the "+" button above a tree of rows, and keeps the tree's
 * selection equal to AppModel's. A bucket picked in the tree passes through takeSelectionFromList
 * into AppModel, and a change there comes back through syncSelection, with m_syncing stopping the
 * echo. A reset of the row model ends in rowsReset, which expands the tree, gathers the loading
 * rows for the busy timer and puts the highlight back. Menu actions hold copies of the account,
 * bucket or favorite they act on, so they don't depend on the row still being there when one is
 * chosen.
 */
#include "ui/sidebar/sidebarview.h"

#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "ui/common/busyindicator.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/sidebar/sidebardelegate.h"
#include "ui/sidebar/sidebaritemmodel.h"
#include "ui/sidebar/sidebarlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

SidebarView::SidebarView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_rows(new SidebarItemModel(model, this)),
      m_list(new SidebarList(m_rows, this)), m_addButton(new QToolButton(this)),
      m_addMenu(new QMenu(this))
{
    auto *title = new QLabel(QStringLiteral("Cairnbox"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);

    m_addButton->setIcon(symbolIcon(Symbol::Plus));
    m_addButton->setToolTip(QStringLiteral("Add an account or bucket"));
    m_addButton->setAutoRaise(true);
    connect(m_addButton, &QToolButton::clicked, this, &SidebarView::showAddMenu);
    connect(m_addMenu, &QMenu::aboutToShow, this, &SidebarView::fillAddMenu);

    // The view doesn't take ownership of a delegate, so the list is also made its parent.
    m_list->setItemDelegate(new SidebarDelegate(m_rows, m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // Sections can't be folded by the user. The expandAll() in rowsReset is what opens them.
    m_list->setItemsExpandable(false);
    m_list->setIndentation(14);
    m_list->setUniformRowHeights(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDropIndicatorShown(true);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(SidebarDelegate::kLeadingInset, 6, 6, 2);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_addButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_list);

    connect(m_rows, &QAbstractItemModel::modelReset, this, &SidebarView::rowsReset);
    // This selection model belongs to the model the list has now. Setting another model on the
    // list would replace it, and this connection would stay with the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::takeSelectionFromList);
    // Mouse clicks and Return on a favorite share one slot. Bucket rows need nothing from it,
    // since they act through the selection.
    connect(m_list, &QAbstractItemView::clicked, this, &SidebarView::rowClicked);
    connect(m_list, &SidebarList::favoriteActivated, this, &SidebarView::rowClicked);
    connect(m_list, &QWidget::customContextMenuRequested, this, &SidebarView::showContextMenu);
    connect(model, &AppModel::selectionChanged, this, &SidebarView::syncSelection);
    // A hidden sidebar skips the load, because showEvent asks for every account when it next
    // appears.
    connect(model->accounts(), &AccountStore::accountsChanged, this, [this] {
        if (isVisible())
            loadAllBuckets();
    });
    rowsReset();
}

SidebarView::~SidebarView() = default;

QTreeView *SidebarView::list() const
{
    return m_list;
}

void SidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadAllBuckets();
    animateLoadingRows();
}

void SidebarView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_busyTimer.stop();
}

void SidebarView::timerEvent(QTimerEvent *event)
{
    // Timers other than the busy timer are left to QWidget.
    if (event->timerId() != m_busyTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // The indexes are persistent, so they follow their rows when others are inserted or removed.
    // One whose row is gone turns invalid and has an empty rectangle, which repaints nothing.
    for (const QPersistentModelIndex &row : std::as_const(m_loadingRows))
        m_list->viewport()->update(m_list->visualRect(row));
}

// Starts or stops the timer to fit the present rows and visibility, so it can be called at any
// time. A timer already running is left alone, since starting it again would put off its next
// tick.
void SidebarView::animateLoadingRows()
{
    if (m_loadingRows.isEmpty() || !isVisible())
        m_busyTimer.stop();
    else if (!m_busyTimer.isActive())
        m_busyTimer.start(BusyIndicator::kFrameMilliseconds, this);
}

void SidebarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Error rows wrap to the width; their heights follow it.
    m_list->doItemsLayout();
}

void SidebarView::loadAllBuckets()
{
    // The loop runs over its own copy, so a change to the store's list during loadBuckets can't
    // disturb it.
    const QList<Account> accounts = m_model->accounts()->accounts();
    for (const Account &account : accounts)
        m_model->loadBuckets(account, false);
}

// Moves the list's highlight to the row of AppModel's selection. If that bucket has no row at the
// moment, for instance while its account is still loading, only the highlight is cleared and
// AppModel's selection stays. The rowsReset that follows a later reset then finds the row and
// selects it.
void SidebarView::syncSelection()
{
    // While this is set, takeSelectionFromList ignores the signals caused below. Without it,
    // clearing the highlight would call back into this method. The previous value returns when the
    // scope ends.
    const QScopedValueRollback guard(m_syncing, true);
    const QModelIndex index =
        m_model->selection() ? m_rows->indexOf(*m_model->selection()) : QModelIndex();
    if (index.isValid())
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clearSelection();
}

// Passes a single selected bucket row on to AppModel. An empty selection, or one on another kind
// of row, is undone instead of passed on, so the list can't deselect the current bucket.
void SidebarView::takeSelectionFromList()
{
    if (m_syncing)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (selected.size() == 1 &&
        m_rows->rowKind(selected.first()) == SidebarItemModel::RowKind::Bucket) {
        m_model->setSelection(BucketSelection{m_rows->account(selected.first())->id,
                                              m_rows->bucket(selected.first())->name});
        return;
    }
    // Whatever else moved the list's selection, the highlight stays on the selected bucket.
    syncSelection();
}

void SidebarView::rowClicked(const QModelIndex &index)
{
    if (m_rows->rowKind(index) == SidebarItemModel::RowKind::Favorite)
        m_model->openFavorite(*m_rows->favorite(index));
}

// Resetting its model makes the tree forget expanded rows and selection, and turns the persistent
// indexes invalid, so all three are rebuilt here. The rows are two levels deep: sections, then
// their entries.
void SidebarView::rowsReset()
{
    m_list->expandAll();
    m_loadingRows.clear();
    for (int s = 0; s < m_rows->rowCount(); ++s) {
        const QModelIndex section = m_rows->index(s, 0);
        for (int r = 0; r < m_rows->rowCount(section); ++r) {
            const QModelIndex row = m_rows->index(r, 0, section);
            if (m_rows->rowKind(row) == SidebarItemModel::RowKind::Loading)
                m_loadingRows.append(row);
        }
    }
    animateLoadingRows();
    syncSelection();
}

std::optional<Account> SidebarView::selectedOrFirstAccount() const
{
    if (m_model->selection()) {
        // The selection can name an account that is no longer found. The first account is then
        // used, as when nothing is selected.
        if (const std::optional<Account> selected =
                m_model->account(m_model->selection()->accountID))
            return selected;
    }
    const QList<Account> &accounts = m_model->accounts()->accounts();
    return accounts.isEmpty() ? std::nullopt : std::optional<Account>(accounts.first());
}

void SidebarView::fillAddMenu()
{
    // Clearing deletes the actions of the last opening, which the menu owns, so entries don't pile
    // up.
    m_addMenu->clear();
    m_addMenu->addAction(QStringLiteral("Connect Account\u2026"), this,
                         [this] { m_model->setSheet(AppSheet::connectAccount(std::nullopt)); });
    if (const std::optional<Account> account = selectedOrFirstAccount()) {
        // The account is fixed when the menu opens. A later change of selection doesn't alter
        // which account the new bucket is for.
        m_addMenu->addAction(QStringLiteral("New Bucket\u2026"), this, [this, account = *account] {
            m_model->setSheet(AppSheet::newBucket(account));
        });
    }
}

void SidebarView::showAddMenu()
{
    // popup(), not the tool button's own menu: that one runs a nested event loop.
    m_addMenu->popup(m_addButton->mapToGlobal(m_addButton->rect().bottomLeft()));
}

// The returned menu has two owners, the pointer and this view as its parent. The caller must
// release the pointer or let it go before the view is destroyed. Returning null discards the menu
// already made.
std::unique_ptr<QMenu> SidebarView::contextMenu(const QModelIndex &index)
{
    const std::optional<Account> account = m_rows->account(index);
    auto menu = std::make_unique<QMenu>(this);
    switch (m_rows->rowKind(index)) {
    case SidebarItemModel::RowKind::AccountHeader: {
        if (!account)
            return nullptr;
        menu->addAction(QStringLiteral("New Bucket\u2026"), this,
                        [this, a = *account] { m_model->setSheet(AppSheet::newBucket(a)); });
        menu->addAction(QStringLiteral("Refresh"), this,
                        [this, a = *account] { m_model->loadBuckets(a, true); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Edit Account\u2026"), this,
                        [this, a = *account] { m_model->setSheet(AppSheet::connectAccount(a)); });
        menu->addAction(QStringLiteral("Remove Account\u2026"), this,
                        [this, a = *account] { m_model->removeAccount(a); });
        return menu;
    }
    case SidebarItemModel::RowKind::Bucket: {
        // A bucket row must supply both a bucket and an account, as both are dereferenced
        // unchecked. They are copied because the menu stays open after this method returns.
        const Bucket bucket = *m_rows->bucket(index);
        const Account owner = *account;
        menu->addAction(QStringLiteral("Open"), this, [this, owner, bucket] {
            m_model->setSelection(BucketSelection{owner.id, bucket.name});
        });
        menu->addAction(QStringLiteral("Properties\u2026"), this, [this, owner, bucket] {
            m_model->setSheet(AppSheet::bucketInfo(owner, bucket));
        });
        menu->addSeparator();
        // This picks the label only. The action toggles whatever state holds when it is triggered.
        const bool isFavorite =
            m_model->favorites()->favorite(owner.id, bucket.name, QString()).has_value();
        menu->addAction(isFavorite ? QStringLiteral("Remove from Favorites")
                                   : QStringLiteral("Add to Favorites"),
                        this, [this, owner, bucket] {
                            m_model->toggleFavorite(owner.id, bucket.name, QString(), bucket.name);
                        });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete Bucket\u2026"), this, [this, owner, bucket] {
            m_model->setConfirmDeleteBucket(AppModel::BucketDeletion{owner, bucket});
        });
        return menu;
    }
    case SidebarItemModel::RowKind::Favorite: {
        const Favorite favorite = *m_rows->favorite(index);
        menu->addAction(QStringLiteral("Open"), this,
                        [this, favorite] { m_model->openFavorite(favorite); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Remove from Favorites"), this,
                        [this, favorite] { m_model->removeFavorite(favorite); });
        return menu;
    }
    default:
        return nullptr;
    }
}

void SidebarView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    std::unique_ptr<QMenu> menu = contextMenu(index);
    if (!menu)
        return;
    // From here the menu deletes itself on closing, which is why release() below gives up the
    // pointer. The row is marked before the popup opens and unmarked when it hides, whether or not
    // an action was chosen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_list->setMenuRow(index);
    connect(menu.get(), &QMenu::aboutToHide, m_list, [list = m_list] { list->setMenuRow({}); });
    // popup(), not exec(): no nested event loop while the menu is open.
    menu.release()->popup(m_list->viewport()->mapToGlobal(position));
}
