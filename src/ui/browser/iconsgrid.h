#pragma once

#include "ui/browser/listingkeys.h"

#include <QList>
#include <QListView>

class BrowserModel;
class IconCellDelegate;
class ListingAdapter;
struct BrowserItem;

// The listing of icons mode: a grid of the displayed items of the listed level, cells 92 to
// 128 px wide filling the width, its selection bound to the browser's. A click selects the cell,
// Ctrl+click adds or removes it, a double click opens it (unless several are selected); a right
// click on a cell asks for the menu of the selection (the cell selected) or of that cell alone,
// and the cell stays marked while that menu is open. Clicks between cells do nothing. Cells
// landing or leaving above the view leave its top row in place; emptying the filter brings the
// current cell into view. GUI thread.
class IconsGrid : public QListView
{
    Q_OBJECT
public:
    static constexpr int kMinimumCell = 92;
    static constexpr int kMaximumCell = 128;
    static constexpr int kColumnGap = 4;
    static constexpr int kRowGap = 8;
    static constexpr int kMargin = 10;

    explicit IconsGrid(BrowserModel *browser, QWidget *parent = nullptr);

    ListingAdapter *adapter() const { return m_adapter; }
    IconCellDelegate *cellDelegate() const { return m_delegate; }

    // Asks for the menu of the current cell, over it: the Menu key and Shift+F10.
    void requestKeyboardMenu();
    // Marks the cell of this key (none for an empty key) as the one an open menu acts on.
    void setMenuKey(const QString &key);

Q_SIGNALS:
    void itemOpened(const BrowserItem &item);
    void keyCommand(ListingKeys::Command command);
    void menuRequested(const QList<BrowserItem> &items, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestMenu(const QModelIndex &index, const QPoint &globalPosition);
    void fitCells();
    // The first cell of the topmost row in view, or -1.
    int topRow() const;

    BrowserModel *const m_browser;
    ListingAdapter *const m_adapter;
    IconCellDelegate *const m_delegate;
    ListingKeys m_keys;
};
