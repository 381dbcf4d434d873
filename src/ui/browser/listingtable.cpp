#include "ui/browser/listingtable.h"

#include "ui/browser/listingadapter.h"
#include "ui/browser/namecelldelegate.h"
#include "ui/browser/selectionbinding.h"
#include "ui/common/busyindicator.h"
#include "ui/model/browsermodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

// Name, Size, Kind, Date Modified.
constexpr int kIdealWidths[] = {320, 80, 140, 160};
constexpr int kMinimumWidth = 60;

} // namespace

ListingTable::ListingTable(BrowserModel *browser, QWidget *parent)
    : QTreeView(parent), m_browser(browser),
      m_adapter(new ListingAdapter(browser, ListingAdapter::Source::Rows, this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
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
    head->setMinimumSectionSize(kMinimumWidth);
    head->setStretchLastSection(true);
    for (int column = 0; column < ListingAdapter::ColumnCount; ++column)
        head->resizeSection(column, kIdealWidths[column]);
    showSortOrder();
    connect(head, &QHeaderView::sortIndicatorChanged, this,
            [browser](int section, Qt::SortOrder order) {
                browser->setSortOrder({BrowserColumn(section), order});
            });
    connect(browser, &BrowserModel::sortOrderChanged, this, &ListingTable::showSortOrder);
    connect(browser, &BrowserModel::loadingFoldersChanged, this, &ListingTable::updateSpinnerTimer);
}

void ListingTable::showSortOrder()
{
    const BrowserSortOrder order = m_browser->sortOrder();
    const QSignalBlocker blocker(header());
    header()->setSortIndicator(int(order.column), order.direction);
}

void ListingTable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Qt selects on a right press; here the menu must not change the selection.
        setFocus(Qt::MouseFocusReason);
        event->accept();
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
    const QRect cell = visualRect(index.siblingAtColumn(ListingAdapter::NameColumn));
    if (m_adapter->itemAt(index.row()).isFolder &&
        NameCellDelegate::chevronRect(cell, index.data(ListingAdapter::DepthRole).toInt())
            .contains(event->position().toPoint()))
        return;
    Q_EMIT itemOpened(m_adapter->itemAt(index.row()));
}

void ListingTable::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Mouse menus open on the press already.
    if (event->reason() != QContextMenuEvent::Keyboard)
        return;
    const QModelIndex current = currentIndex();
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
    }
    Q_EMIT menuRequested(items, globalPosition);
}

void ListingTable::updateSpinnerTimer()
{
    if (isVisible() && !m_browser->loadingFolders().isEmpty()) {
        if (!m_spinnerTimer.isActive())
            m_spinnerTimer.start(BusyIndicator::kFrameMilliseconds, this);
    } else {
        m_spinnerTimer.stop();
    }
}

void ListingTable::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinnerTimer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    viewport()->update();
}

void ListingTable::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    updateSpinnerTimer();
}

void ListingTable::hideEvent(QHideEvent *event)
{
    QTreeView::hideEvent(event);
    updateSpinnerTimer();
}
