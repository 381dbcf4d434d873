#pragma once

#include <QBasicTimer>
#include <QList>
#include <QTreeView>

class BrowserModel;
class ListingAdapter;
struct BrowserItem;

// The listing of list and tree mode: one flat table of the displayed rows (nesting is drawn by
// the name cell), its selection and sort order bound to the browser's. A double click opens the
// row; a right click asks for the menu of the rows it concerns without changing the selection.
// GUI thread.
class ListingTable : public QTreeView
{
    Q_OBJECT
public:
    explicit ListingTable(BrowserModel *browser, QWidget *parent = nullptr);

    ListingAdapter *adapter() const { return m_adapter; }

Q_SIGNALS:
    // A double click on a row.
    void itemOpened(const BrowserItem &item);
    // A right click: on a selected row the selection, on another row that row, below the rows
    // nothing (the background menu).
    void menuRequested(const QList<BrowserItem> &items, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void requestMenu(const QModelIndex &index, const QPoint &globalPosition);
    void showSortOrder();
    void updateSpinnerTimer();

    BrowserModel *const m_browser;
    ListingAdapter *const m_adapter;
    QBasicTimer m_spinnerTimer;
};
