/*
 * Builds the bar once in the constructor, then keeps it in step with the model through signals.
 * The show methods take nothing from the signals: each reads the current values back from the
 * model, so they may run repeatedly and in any order. In the other direction only the filter text
 * is written to the model here; the buttons just expose actions. Typing therefore makes a round
 * trip, from field to model and back to showSearchText, which has to recognize its own text.
 */
#include "ui/browser/browsertoolbar.h"

#include "ui/browser/browsertexts.h"
#include "ui/common/symbolicon.h"
#include "ui/common/visiblecontrols.h"
#include "ui/model/browsermodel.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The preferred width is also the maximum set below, so the field can shrink to the minimum but
// never grows past its hint.
constexpr int kFilterWidth = 180;
constexpr int kFilterMinimumWidth = 100;

// The filter field asks for the same width with or without its clear button, so the bar does
// not move when the button comes and goes.
class FilterField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QSize sizeHint() const override { return {kFilterWidth, QLineEdit::sizeHint().height()}; }
};

} // namespace

BrowserToolbar::BrowserToolbar(BrowserModel *browser, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_title(new QLabel(this)), m_subtitle(new QLabel(this)),
      m_filter(new FilterField(this))
{
    // Constructing the layout on this widget installs it at once; addButton relies on that, as it
    // finds the bar's row through layout().
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);

    // Widgets are appended, so the order of these calls is the order on screen.
    m_back = addButton(Symbol::ChevronLeft, QStringLiteral("Back"));
    m_forward = addButton(Symbol::ChevronRight, QStringLiteral("Forward"));
    layout->addSpacing(8);

    // Left to detect the format itself, a QLabel could render a name that looks like markup as
    // rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_title);
    layout->addSpacing(6);
    // The only stretch in the row: the subtitle takes the spare width and pushes what follows to
    // the far end.
    layout->addWidget(m_subtitle, 1);

    // The three segments are one picker: each names its view, the picker says what it does.
    m_viewPicker = new QWidget(this);
    m_viewPicker->setAccessibleName(QStringLiteral("View"));
    m_viewPicker->setAccessibleDescription(QStringLiteral("View as List, Icons, or Tree"));
    m_viewPicker->setToolTip(QStringLiteral("View as List, Icons, or Tree"));
    auto *segments = new QHBoxLayout(m_viewPicker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(layout->spacing());
    layout->addWidget(m_viewPicker);
    auto *views = new QActionGroup(this);
    views->setExclusive(true);
    m_list = addButton(Symbol::ListBullet, QStringLiteral("List"), segments);
    m_icons = addButton(Symbol::SquareGrid2x2, QStringLiteral("Icons"), segments);
    m_tree = addButton(Symbol::ListBulletIndent, QStringLiteral("Tree"), segments);
    for (QAction *view : {m_list, m_icons, m_tree}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    // Each action carries its mode as an int, which showViewMode compares with the model's mode.
    m_list->setData(QVariant::fromValue(int(BrowserViewMode::List)));
    m_icons->setData(QVariant::fromValue(int(BrowserViewMode::Icons)));
    m_tree->setData(QVariant::fromValue(int(BrowserViewMode::Tree)));
    layout->addSpacing(8);
    m_newFolder = addButton(Symbol::FolderBadgePlus, QStringLiteral("New Folder"));
    m_upload = addButton(Symbol::ArrowUpCircle, QStringLiteral("Upload files or folders"));
    m_download = addButton(Symbol::ArrowDownCircle, QStringLiteral("Download selection"));
    m_delete = addButton(Symbol::Trash, QStringLiteral("Delete selection"));
    m_refresh = addButton(Symbol::ArrowClockwise, QStringLiteral("Refresh"));
    layout->addSpacing(8);

    m_filter->setPlaceholderText(QStringLiteral("Filter"));
    m_filter->setClearButtonEnabled(true);
    m_filter->addAction(symbolIcon(Symbol::MagnifyingGlass), QLineEdit::LeadingPosition);
    // A narrow window shortens the filter and the subtitle before anything else.
    m_filter->setMinimumWidth(kFilterMinimumWidth);
    m_filter->setMaximumWidth(kFilterWidth);
    m_subtitle->setMinimumWidth(0);
    // Ignored drops the text's width from the layout's calculation, so a long subtitle is clipped
    // rather than widening the window.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_filter);
    connect(m_filter, &QLineEdit::textChanged, browser, &BrowserModel::setSearchText);
    // The bar sees the field's key presses before the field does, which eventFilter needs to take
    // Escape.
    m_filter->installEventFilter(this);

    connect(browser, &BrowserModel::bucketChanged, this, &BrowserToolbar::showState);
    connect(browser, &BrowserModel::backStackChanged, this, &BrowserToolbar::showState);
    connect(browser, &BrowserModel::forwardStackChanged, this, &BrowserToolbar::showState);
    // The selection commands follow the selected items that are shown.
    for (auto changed : {&BrowserModel::selectionChanged, &BrowserModel::rowsChanged,
                         &BrowserModel::rowsReset, &BrowserModel::viewModeChanged})
        connect(browser, changed, this, &BrowserToolbar::showState);
    // A mode change also runs showState, connected above; this second connection moves the check
    // mark.
    connect(browser, &BrowserModel::viewModeChanged, this, &BrowserToolbar::showViewMode);
    connect(browser, &BrowserModel::isLoadingChanged, this, &BrowserToolbar::showSubtitle);
    connect(browser, &BrowserModel::isExpandingAllChanged, this, &BrowserToolbar::showSubtitle);
    connect(browser, &BrowserModel::itemsChanged, this, &BrowserToolbar::showSubtitle);
    connect(browser, &BrowserModel::listingErrorChanged, this, &BrowserToolbar::showSubtitle);
    connect(browser, &BrowserModel::searchTextChanged, this, &BrowserToolbar::showSearchText);
    // Signals report only later changes, so the state the model already has is shown once here.
    showState();
    showViewMode();
    showSubtitle();
    showSearchText();
}

QAction *BrowserToolbar::addButton(Symbol symbol, const QString &toolTip, QHBoxLayout *row)
{
    // The cast holds because the constructor installs a QHBoxLayout.
    if (!row)
        row = static_cast<QHBoxLayout *>(layout());
    auto *action = new QAction(symbolIcon(symbol), toolTip, this);
    action->setToolTip(toolTip);
    // The parent is the widget the row lies in: the view picker for its three segments, otherwise
    // the bar.
    auto *button = new QToolButton(row->parentWidget());
    // The button mirrors its action from here on, so enabling or checking the action is enough to
    // update the button.
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    row->addWidget(button);
    return action;
}

bool BrowserToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Escape empties the filter; an empty filter leaves the key to others.
    if (watched == m_filter && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel) &&
        !m_filter->text().isEmpty()) {
        // clear() emits textChanged, so the model's search text is emptied too. Returning true
        // ends the event here, so this Escape does nothing else.
        m_filter->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BrowserToolbar::showState()
{
    // With no bucket the title is empty.
    m_title->setText(visibleControls(m_browser->bucket().value_or(QString())));
    m_back->setEnabled(m_browser->canGoBack());
    m_forward->setEnabled(m_browser->canGoForward());
    const bool selected = m_browser->hasSelectedItems();
    m_download->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void BrowserToolbar::showViewMode()
{
    const int mode = int(m_browser->viewMode());
    // setChecked emits toggled but not triggered, so following the model does not count as a click
    // on the view's button.
    for (QAction *view : {m_list, m_icons, m_tree})
        view->setChecked(view->data().toInt() == mode);
}

void BrowserToolbar::showSubtitle()
{
    m_subtitle->setText(BrowserTexts::subtitle(*m_browser));
}

void BrowserToolbar::showSearchText()
{
    // After a keystroke the model usually holds this very text already. Setting it again would
    // move the cursor to the end, so typing "x" in the middle of "abcd" would throw the user out
    // of place.
    if (m_filter->text() == m_browser->searchText())
        return;
    // The text comes from the model, so textChanged is held back while it is set, or it would be
    // sent straight back to setSearchText.
    const QSignalBlocker blocker(m_filter);
    m_filter->setText(m_browser->searchText());
}
