#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

class SidebarItemModel;

// The sidebar's list. Its selection only ever holds a bucket row: a left click or the arrow keys
// on a bucket select it; other rows never take the selection, and a right or middle press
// changes neither the selection nor the focused row, so a context menu acts on its row alone.
// The arrow keys pass over headers, loading and error rows; the focus may rest on a favorite,
// where Return opens it. Favorites are dragged from a press on them, without selecting them.
// The row an open context menu acts on is marked with an outline. GUI thread.
class SidebarList : public QTreeView
{
    Q_OBJECT
public:
    explicit SidebarList(SidebarItemModel *rows, QWidget *parent = nullptr);

    // The row a context menu is open for; an invalid index when none is.
    void setMenuRow(const QModelIndex &index);
    QModelIndex menuRow() const { return m_menuRow; }

Q_SIGNALS:
    // Return or Enter on a favorite row.
    void favoriteActivated(const QModelIndex &index);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    // Bucket and favorite rows, in the order shown.
    QModelIndexList focusableRows() const;
    bool isFocusable(const QModelIndex &index) const;
    void dragFavorite(const QModelIndex &index);

    SidebarItemModel *m_rows;
    QPersistentModelIndex m_pressedFavorite;
    QPersistentModelIndex m_menuRow;
    QPoint m_pressPosition;
};
