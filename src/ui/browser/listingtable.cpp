/*
 * Shows the browser's rows as a flat table and passes clicks, keys and header changes on as
 * signals or calls to the model. Sorting runs both ways: a header click sets the model's order,
 * and the model's change is shown in the header with its signals blocked. Around a change of rows,
 * a snapshot from shownRows() is taken first and compared in doItemsLayout() to decide whether to
 * repaint. Column widths pass through keepColumnWidths() and fitNameColumn(), which share
 * m_fittingColumns so that they don't call each other endlessly. The spinner timer runs only while
 * the table is visible and folders are loading.
 */
#include "ui/browser/listingtable.h"

#include "ui/browser/listingadapter.h"
#include "ui/browser/namecelldelegate.h"
#include "ui/browser/scrollanchor.h"
#include "ui/browser/selectionbinding.h"
#include "ui/common/busyindicator.h"
#include "ui/common/menurowmark.h"
#include "ui/model/browsermodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// Name, Size, Kind, Date Modified.
constexpr int kIdealWidths[] = {320, 80, 140, 160};

} // namespace

ListingTable::ListingTable(BrowserModel *browser, QWidget *parent)
    : QTreeView(parent), m_browser(browser),
      m_adapter(new ListingAdapter(browser, ListingAdapter::Source::Rows, this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // shownRows() counts on this too: it works out how many rows fit from the height of the top
    // one.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideMiddle);
    setFrameShape(QFrame::NoFrame);
    setAlternatingRowColors(true);
    setModel(m_adapter);
    setItemDelegateForColumn(ListingAdapter::NameColumn, new NameCellDelegate(browser, this));
    new SelectionBinding(this, m_adapter);

    QHeaderView *head = header();
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    // The header knows one minimum for all columns; each column's own is kept on resize.
    head->setMinimumSectionSize(
        *std::min_element(std::begin(kMinimumWidths), std::end(kMinimumWidths)));
    // Stretching the last section would compete with fitNameColumn(), which gives the spare width
    // to Name.
    head->setStretchLastSection(false);
    for (int column = 0; column < ListingAdapter::ColumnCount; ++column)
        head->resizeSection(column, kIdealWidths[column]);
    // Connected after the ideal widths are set, so those first resizes don't reach
    // keepColumnWidths().
    connect(head, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { keepColumnWidths(column, width); });
    showSortOrder();
    connect(head, &QHeaderView::sortIndicatorChanged, this,
            [browser](int section, Qt::SortOrder order) {
                // The section number is cast directly, so BrowserColumn must keep the same order
                // as the adapter's columns.
                browser->setSortOrder({BrowserColumn(section), order});
            });
    connect(browser, &BrowserModel::sortOrderChanged, this, &ListingTable::showSortOrder);
    connect(browser, &BrowserModel::loadingFoldersChanged, this, &ListingTable::updateSpinnerTimer);
    // The snapshot has to be taken before the rows change; afterwards there would be nothing to
    // compare the new layout with.
    connect(m_adapter, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { m_shownBeforeChange = shownRows(); });
    ScrollAnchor::keepPlace(
        this, m_adapter, [this] { return indexAt(QPoint(0, 0)).row(); },
        [this] { executeDelayedItemsLayout(); });
    // Rows made anew may show other texts under the same keys.
    connect(m_adapter, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_shownBeforeChange.reset(); });
}

ListingTable::ShownRows ListingTable::shownRows()
{
    ShownRows shown;
    shown.horizontal = horizontalScrollBar()->value();
    shown.vertical = verticalScrollBar()->value();
    const QModelIndex top = indexAt(QPoint(0, 0));
    if (!top.isValid())
        return shown;
    shown.topRow = top.row();
    // A viewport of 400 px with rows of 24 px gives 16 + 1 = 17, the extra one for a row cut off
    // at the bottom. qMax() guards against dividing by a height of zero.
    const int fitting = viewport()->height() / qMax(1, rowHeight(top)) + 1;
    const int end = qMin(m_adapter->rowCount(), shown.topRow + fitting);
    for (int row = shown.topRow; row < end; ++row)
        shown.keys.append(m_adapter->keyAt(row));
    return shown;
}

void ListingTable::doItemsLayout()
{
    // Taking the snapshot out makes it serve one layout only. A layout with another cause finds
    // none and repaints in full.
    const std::optional<ShownRows> before = std::exchange(m_shownBeforeChange, std::nullopt);
    QWidget *rows = viewport();
    QWidget *titles = header()->viewport();
    // If updates are already off, the code below must not run: clearing the attribute at its end
    // would turn them on against the wish of whoever disabled them.
    if (!before || !rows->updatesEnabled() || !titles->updatesEnabled()) {
        QTreeView::doItemsLayout();
        return;
    }
    // The base class repaints the whole viewport and the header after every layout: with
    // 100,000 rows listed page by page, painting rows that did not change was most of the GUI
    // thread's work. The header's titles never depend on the rows. setUpdatesEnabled(true) would
    // itself repaint everything, hence the attribute.
    for (QWidget *area : {rows, titles})
        area->setAttribute(Qt::WA_UpdatesDisabled);
    QTreeView::doItemsLayout();
    for (QWidget *area : {rows, titles})
        area->setAttribute(Qt::WA_UpdatesDisabled, false);
    // This comes after the attribute is cleared, since update() does nothing while updates are
    // disabled. A page landing below a full viewport leaves both snapshots equal. A row landing
    // above changes the top row's number, and with it the alternating colours, so the rows are
    // painted again.
    if (shownRows() != *before)
        rows->update();
}

void ListingTable::showSortOrder()
{
    const BrowserSortOrder order = m_browser->sortOrder();
    // Without the blocker, setting the indicator would emit sortIndicatorChanged and send the
    // order straight back to the browser.
    const QSignalBlocker blocker(header());
    header()->setSortIndicator(int(order.column), order.direction);
}

void ListingTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Qt selects on a right press; here the menu must not change the selection.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        // Below the last row the index is invalid, which requestMenu() turns into an empty list of
        // items.
        requestMenu(indexAt(event->position().toPoint()), event->globalPosition().toPoint());
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ListingTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    // A double click on a chevron is two folding clicks, taken by the name cell.
    if (event->button() != Qt::LeftButton || !index.isValid() || !event->isAccepted())
        return;
    const BrowserItem item = m_adapter->itemAt(index.row());
    // The chevron is in the Name column, so its rectangle is needed whichever column was hit.
    // Files have no chevron, and a double click on that spot opens them.
    const QRect cell = visualRect(index.siblingAtColumn(ListingAdapter::NameColumn));
    if (item.isFolder &&
        NameCellDelegate::chevronRect(cell, index.data(ListingAdapter::DepthRole).toInt())
            .contains(event->position().toPoint()))
        return;
    // With several rows selected (a Shift or Ctrl double click) nothing opens.
    const QList<BrowserItem> selected = m_browser->selectedItems();
    if (selected.size() == 1 && selected.first().key == item.key)
        Q_EMIT itemOpened(item);
}

void ListingTable::keyPressEvent(QKeyEvent *event)
{
    const ListingKeys::Command command = m_keys.commandOf(event);
    // Command keys stop here, otherwise Return or Space would also trigger the base view's own
    // activation or selection.
    if (command == ListingKeys::Command::None) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT keyCommand(command);
}

void ListingTable::keyboardSearch(const QString &search)
{
    m_keys.typed();
    QTreeView::keyboardSearch(search);
}

void ListingTable::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Mouse menus open on the press already.
    if (event->reason() == QContextMenuEvent::Keyboard)
        requestKeyboardMenu();
}

void ListingTable::requestKeyboardMenu()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
    // Without a current row the menu opens at the viewport's top left corner, with no items.
    const QPoint where = current.isValid() ? visualRect(current).bottomLeft() : QPoint(0, 0);
    requestMenu(current, viewport()->mapToGlobal(where));
}

void ListingTable::requestMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    QList<BrowserItem> items;
    if (index.isValid()) {
        if (selectionModel()->isRowSelected(index.row()))
            items = m_browser->selectedItems();
        else
            items = {m_adapter->itemAt(index.row())};
        // Set only for a valid row, and before the signal, so the mark is in place when the
        // receiver opens its menu.
        setMenuKey(m_adapter->keyAt(index.row()));
    }
    Q_EMIT menuRequested(items, globalPosition);
}

void ListingTable::setMenuKey(const QString &key)
{
    if (m_menuKey == key)
        return;
    // A key rather than a row number, so the mark stays with its item when rows are sorted or
    // inserted.
    m_menuKey = key;
    viewport()->update();
}

void ListingTable::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    // The mark is painted after the base class so that it lies over the row's content. Testing for
    // an empty key first spares the key lookup while no menu is open.
    if (m_menuKey.isEmpty() || m_adapter->keyAt(index.row()) != m_menuKey)
        return;
    paintMenuRowMark(painter, option, viewport()->width());
}

void ListingTable::keepColumnWidths(int column, int width)
{
    if (m_fittingColumns)
        return;
    if (width < kMinimumWidths[column]) {
        // Dragging Date Modified to 90 px sets it back to 120. That resize emits sectionResized
        // again, and the nested call, now with a valid width, goes on to fit the Name column.
        header()->resizeSection(column, kMinimumWidths[column]);
        return;
    }
    if (column != ListingAdapter::NameColumn)
        fitNameColumn();
}

bool ListingTable::viewportEvent(QEvent *event)
{
    const bool handled = QTreeView::viewportEvent(event);
    // The viewport also changes its width when the vertical scroll bar comes or goes, so Name is
    // fitted then as well.
    if (event->type() == QEvent::Resize)
        fitNameColumn();
    return handled;
}

void ListingTable::fitNameColumn()
{
    // Name takes the width the other columns leave, down to its minimum.
    QHeaderView *head = header();
    int others = 0;
    for (int column = 0; column < ListingAdapter::ColumnCount; ++column) {
        if (column != ListingAdapter::NameColumn)
            others += head->sectionSize(column);
    }
    // With the other columns at 80, 140 and 160, a viewport of 800 px leaves Name 420. At 500 px
    // only 120 would be left, so Name stays at 180 and the columns are wider than the viewport.
    const int name = qMax(kMinimumWidths[ListingAdapter::NameColumn], viewport()->width() - others);
    // resizeSection() emits sectionResized before it returns; the flag makes keepColumnWidths()
    // ignore that.
    m_fittingColumns = true;
    head->resizeSection(ListingAdapter::NameColumn, name);
    m_fittingColumns = false;
}

void ListingTable::updateSpinnerTimer()
{
    if (isVisible() && !m_browser->loadingFolders().isEmpty()) {
        // A running timer is left alone: restarting it whenever the set of loading folders changes
        // would put off its next tick.
        if (!m_spinnerTimer.isActive())
            m_spinnerTimer.start(BusyIndicator::kFrameMilliseconds, this);
    } else {
        m_spinnerTimer.stop();
    }
}

void ListingTable::timerEvent(QTimerEvent *event)
{
    // The base class has timers of its own, so the ones not started here must reach it.
    if (event->timerId() != m_spinnerTimer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    viewport()->update();
}

void ListingTable::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    // Folders may have started or finished loading while the table was hidden, when the timer was
    // kept stopped.
    updateSpinnerTimer();
}

void ListingTable::hideEvent(QHideEvent *event)
{
    QTreeView::hideEvent(event);
    updateSpinnerTimer();
}
