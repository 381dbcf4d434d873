#pragma once

#include <QList>
#include <QListView>

class BrowserModel;
class IconCellDelegate;
class ListingAdapter;
struct BrowserItem;

// The listing of icons mode: a grid of the displayed items of the listed level, cells 92 to
// 128 px wide filling the width, its selection bound to the browser's. A click selects the cell,
// Ctrl+click adds or removes it, a double click opens it; a right click on a cell asks for the
// menu of the selection (the cell selected) or of that cell alone. Clicks between cells do
// nothing. GUI thread.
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

Q_SIGNALS:
    void itemOpened(const BrowserItem &item);
    void menuRequested(const QList<BrowserItem> &items, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestMenu(const QModelIndex &index, const QPoint &globalPosition);
    void fitCells();

    BrowserModel *const m_browser;
    ListingAdapter *const m_adapter;
    IconCellDelegate *const m_delegate;
};
