/*
 * Fits a grid of cells to the view's width and turns mouse and key input into the signals
 * itemOpened, menuRequested and keyCommand. Cells are looked up through the adapter, while the
 * selection sent out is read from the browser model. A right press and the keyboard menu meet in
 * requestMenu(), which marks the cell in the delegate before it emits. fitCells() runs once during
 * construction and again after a resize, and keeps the delegate's cell width and the view's grid
 * size in step.
 */
#include "ui/browser/iconsgrid.h"

#include "ui/browser/iconcelldelegate.h"
#include "ui/browser/listingadapter.h"
#include "ui/browser/scrollanchor.h"
#include "ui/browser/selectionbinding.h"
#include "ui/model/browsermodel.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

IconsGrid::IconsGrid(BrowserModel *browser, QWidget *parent)
    : QListView(parent), m_browser(browser),
      m_adapter(new ListingAdapter(browser, ListingAdapter::Source::Items, this)),
      m_delegate(new IconCellDelegate(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(kMargin, kMargin, kMargin, kMargin);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setItemDelegate(m_delegate);
    setModel(m_adapter);
    // Made after setModel(), which gives the view a new selection model.
    new SelectionBinding(this, m_adapter);
    fitCells();
    ScrollAnchor::keepPlace(
        this, m_adapter, [this] { return topRow(); }, [this] { executeDelayedItemsLayout(); });
}

int IconsGrid::topRow() const
{
    // Down the first column, past the gaps between cells, to the first cell showing.
    const QSize grid = gridSize();
    const int x = grid.width() / 2;
    // One grid height is far enough to get past a gap. Without a cell in that stretch, as in an
    // empty listing, the result is -1.
    for (int y = 0; y < qMin(viewport()->height(), grid.height() + 1); y += 2) {
        const QModelIndex index = indexAt(QPoint(x, y));
        if (index.isValid())
            return index.row();
    }
    return -1;
}

void IconsGrid::fitCells()
{
    // The width the cells have beside a scroll bar, whether it shows or not: the bar coming or
    // going never changes the columns, which could make it go or come again.
    const QMargins margins = viewportMargins();
    const int width = contentsRect().width() - margins.left() - margins.right() -
                      style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With 500 px to fill, (500 + 4) / (92 + 4) gives 5 columns, and (500 - 16) / 5 gives cells of
    // 96 px, so the grid steps by 100. Below 92 px there is still one column, its cell held at 92.
    const int columns = qMax(1, (width + kColumnGap) / (kMinimumCell + kColumnGap));
    const int cell =
        qBound(kMinimumCell, (width - (columns - 1) * kColumnGap) / columns, kMaximumCell);
    // Most resizes of a few pixels give the same cell and need no new layout. The test for an
    // empty grid size lets the first call through even if the delegate already has this width.
    if (cell == m_delegate->cellWidth() && !gridSize().isEmpty())
        return;
    m_delegate->setCellWidth(cell);
    setGridSize(QSize(cell + kColumnGap, m_delegate->cellHeight(fontMetrics()) + kRowGap));
}

void IconsGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    fitCells();
}

void IconsGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Handled before the base class, so the press leaves the selection as it was and requestMenu()
    // can tell a selected cell from another.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        if (index.isValid())
            requestMenu(index, event->globalPosition().toPoint());
        return;
    }
    if (!index.isValid()) {
        // Between cells: neither a new selection nor a rubber band.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void IconsGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // With several cells selected (a Ctrl double click) nothing opens.
    const BrowserItem item = m_adapter->itemAt(index.row());
    const QList<BrowserItem> selected = m_browser->selectedItems();
    // The key is compared too: a Ctrl click can take the clicked cell out of the selection and
    // leave a single other one.
    if (selected.size() == 1 && selected.first().key == item.key)
        Q_EMIT itemOpened(item);
}

void IconsGrid::keyPressEvent(QKeyEvent *event)
{
    const ListingKeys::Command command = m_keys.commandOf(event);
    if (command == ListingKeys::Command::None) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT keyCommand(command);
}

void IconsGrid::keyboardSearch(const QString &search)
{
    m_keys.typed();
    QListView::keyboardSearch(search);
}

void IconsGrid::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        requestKeyboardMenu();
}

void IconsGrid::requestKeyboardMenu()
{
    // The grid has no background menu.
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Scrolling comes first, because visualRect() depends on the scroll position.
    scrollTo(current);
    requestMenu(current, viewport()->mapToGlobal(visualRect(current).center()));
}

void IconsGrid::requestMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    // The mark stays until setMenuKey() gets another key. With three cells selected, a right click
    // on a fourth sends just the fourth.
    setMenuKey(m_adapter->keyAt(index.row()));
    if (selectionModel()->isSelected(index))
        Q_EMIT menuRequested(m_browser->selectedItems(), globalPosition);
    else
        Q_EMIT menuRequested({m_adapter->itemAt(index.row())}, globalPosition);
}

void IconsGrid::setMenuKey(const QString &key)
{
    if (m_delegate->menuKey() == key)
        return;
    m_delegate->setMenuKey(key);
    viewport()->update();
}
