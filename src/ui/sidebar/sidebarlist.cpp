/*
 * Handles keys, mouse and dragging for a tree in which buckets can be selected, favorites can only
 * hold the keyboard focus, and headers, loading and error rows are skipped. Key presses go through
 * moveCursor() for the target and selectionCommand() for its effect on the selection. A left press
 * on a favorite is remembered until a release or until the pointer has moved far enough, when
 * dragFavorite() takes over. Presses of other buttons change neither focus nor selection.
 */
#include "ui/sidebar/sidebarlist.h"

#include "ui/common/menurowmark.h"
#include "ui/sidebar/sidebaritemmodel.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <optional>
#include <utility>

namespace {

using Kind = SidebarItemModel::RowKind;

// Where a row stands in the list: its section, then 0 for the header or 1 + its row.
std::pair<int, int> place(const QModelIndex &index)
{
    // Sorts before every real row. The header of section 2 is (2, 0) and its first row (2, 1), so
    // comparing pairs follows the order on screen.
    if (!index.isValid())
        return {-1, -1};
    if (index.parent().isValid())
        return {index.parent().row(), index.row() + 1};
    return {index.row(), 0};
}

bool isLeftOnly(const QMouseEvent *event)
{
    return event->button() == Qt::LeftButton;
}

} // namespace

SidebarList::SidebarList(SidebarItemModel *rows, QWidget *parent) : QTreeView(parent), m_rows(rows)
{
    setModel(rows);
}

bool SidebarList::isFocusable(const QModelIndex &index) const
{
    const Kind kind = m_rows->rowKind(index);
    return index.isValid() && (kind == Kind::Bucket || kind == Kind::Favorite);
}

QModelIndexList SidebarList::focusableRows() const
{
    QModelIndexList rows;
    for (int s = 0; s < m_rows->rowCount(); ++s) {
        const QModelIndex section = m_rows->index(s, 0);
        for (int r = 0; r < m_rows->rowCount(section); ++r) {
            const QModelIndex row = m_rows->index(r, 0, section);
            if (isFocusable(row))
                rows.append(row);
        }
    }
    return rows;
}

QItemSelectionModel::SelectionFlags SidebarList::selectionCommand(const QModelIndex &index,
                                                                  const QEvent *event) const
{
    // Favorites get NoUpdate: the current row can move onto one while the selected bucket stays
    // selected.
    if (!index.isValid() || m_rows->rowKind(index) != Kind::Bucket)
        return QItemSelectionModel::NoUpdate;
    // Keeps a pointer moved with the button held from selecting the buckets it passes.
    if (event && event->type() == QEvent::MouseMove)
        return QItemSelectionModel::NoUpdate;
    if (event &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        if (!isLeftOnly(static_cast<const QMouseEvent *>(event)))
            return QItemSelectionModel::NoUpdate;
    }
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}

QModelIndex SidebarList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndexList rows = focusableRows();
    if (rows.isEmpty())
        return {};
    const QModelIndex current = currentIndex();
    // Compares places rather than looking `from` up in the list, so it also works from a header or
    // another row that cannot take the focus. Past the last candidate it stays on that one;
    // lastBefore() does the same at the top.
    const auto firstAfter = [&rows](const QModelIndex &from) {
        for (const QModelIndex &row : rows) {
            if (place(row) > place(from))
                return row;
        }
        return rows.last();
    };
    const auto lastBefore = [&rows](const QModelIndex &from) {
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (place(rows[i]) < place(from))
                return rows[i];
        }
        return rows.first();
    };
    switch (action) {
    case MoveDown:
    case MoveNext:
        return current.isValid() ? firstAfter(current) : rows.first();
    case MoveUp:
    case MovePrevious:
        return current.isValid() ? lastBefore(current) : rows.first();
    case MoveHome:
        return rows.first();
    case MoveEnd:
        return rows.last();
    case MovePageDown:
    case MovePageUp: {
        // The view's page step may land on a header or an error row, so the result is shifted to
        // the next focusable row in the direction of travel.
        const QModelIndex target = QTreeView::moveCursor(action, modifiers);
        if (isFocusable(target))
            return target;
        return action == MovePageDown ? firstAfter(target) : lastBefore(target);
    }
    case MoveLeft:
    case MoveRight:
        // Nothing folds.
        return current;
    }
    return current;
}

void SidebarList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    std::optional<CursorAction> action;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a favorite is reported by signal, since the row is never selected. On other
        // rows the key goes on to the view.
        if (m_rows->rowKind(current) == Kind::Favorite && current.isValid()) {
            Q_EMIT favoriteActivated(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Swallowed because the view would otherwise use these keys to fold sections or scroll
        // sideways.
        event->accept();
        return;
    default:
        break;
    }
    if (!action) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // The view's own handling would not move the focus onto a row it may not select.
    const QModelIndex target = moveCursor(*action, event->modifiers());
    if (target.isValid() && target != current) {
        // For a bucket this also selects it; for a favorite only the current index changes.
        selectionModel()->setCurrentIndex(target, selectionCommand(target, event));
        scrollTo(target);
    }
    event->accept();
}

void SidebarList::mousePressEvent(QMouseEvent *event)
{
    if (!isLeftOnly(event)) {
        // The context menu comes as an event of its own; the press must leave everything as is.
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // Persistent, so a model reset between press and move makes it invalid and no drag starts from
    // an outdated row.
    m_pressedFavorite = m_rows->rowKind(index) == Kind::Favorite && index.isValid()
                            ? QPersistentModelIndex(index)
                            : QPersistentModelIndex();
    m_pressPosition = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void SidebarList::mouseMoveEvent(QMouseEvent *event)
{
    // Moves with only other buttons held stop here; moves with no button still reach the view,
    // which needs them for hovering.
    if (!(event->buttons() & Qt::LeftButton) && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    if (m_pressedFavorite.isValid() && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Cleared before the drag, which runs its own event loop, so one press starts at most one
        // drag.
        const QModelIndex favorite = std::exchange(m_pressedFavorite, QPersistentModelIndex());
        dragFavorite(favorite);
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void SidebarList::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isLeftOnly(event)) {
        event->accept();
        return;
    }
    // A release before the drag distance was reached was a plain click.
    m_pressedFavorite = QPersistentModelIndex();
    QTreeView::mouseReleaseEvent(event);
}

void SidebarList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isLeftOnly(event)) {
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void SidebarList::setMenuRow(const QModelIndex &index)
{
    if (m_menuRow == index)
        return;
    m_menuRow = index;
    // Repaints the whole list, as both the previously marked row and the new one change.
    viewport()->update();
}

void SidebarList::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    // The row is drawn first so that the mark lies on top of it.
    QTreeView::drawRow(painter, option, index);
    if (!m_menuRow.isValid() || index != m_menuRow)
        return;
    paintMenuRowMark(painter, option, viewport()->width());
}

// Starts the drag by hand because the view's own dragging takes the selected rows, and a favorite
// is never among them.
void SidebarList::dragFavorite(const QModelIndex &index)
{
    QMimeData *data = m_rows->mimeData({index});
    if (!data)
        return;
    const QRect rect = visualRect(index);
    auto *drag = new QDrag(this);
    // The drag owns the data from here on.
    drag->setMimeData(data);
    drag->setPixmap(viewport()->grab(rect));
    // Keeps the picture under the pointer where it was grabbed: a press at (30, 112) on a row
    // starting at (0, 100) gives (30, 12).
    drag->setHotSpot(m_pressPosition - rect.topLeft());
    // The drop lands in this list, where the model reorders the favorites store.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // The drag can consume the release that would have ended the view's mouse state, so it is
    // reset here. The index must not be used after exec(), during which the rows may have been
    // rebuilt.
    setState(NoState);
}
