#pragma once

#include "ui/browser/listingkeys.h"

#include <QBasicTimer>
#include <QList>
#include <QStringList>
#include <QTreeView>

#include <optional>

class BrowserModel;
class ListingAdapter;
struct BrowserItem;

// The listing of list and tree mode: one flat table of the displayed rows (nesting is drawn by
// the name cell), its selection and sort order bound to the browser's. A double click opens the
// row unless several are selected; a right click asks for the menu of the rows it concerns without
// changing the selection, and the row stays marked while that menu is open. The Name column takes
// the width the others leave; no column gets narrower than its minimum. Rows landing or leaving
// above the view leave its top row in place; emptying the filter brings the current row into
// view. GUI thread.
class ListingTable : public QTreeView
{
    Q_OBJECT
public:
    explicit ListingTable(BrowserModel *browser, QWidget *parent = nullptr);

    // Name, Size, Kind, Date Modified.
    static constexpr int kMinimumWidths[] = {180, 60, 80, 120};

    ListingAdapter *adapter() const { return m_adapter; }

    // Asks for the menu of the current row, below it: the Menu key and Shift+F10.
    void requestKeyboardMenu();
    // Marks the row of this key (none for an empty key) as the one an open menu acts on.
    void setMenuKey(const QString &key);

    // Lays the rows out again; after a change of the rows it repaints the viewport only when the
    // rows in it are not the ones it showed before (a later page mostly lands below them).
    void doItemsLayout() override;

Q_SIGNALS:
    // A double click on a row while it is the only one selected.
    void itemOpened(const BrowserItem &item);
    void keyCommand(ListingKeys::Command command);
    // A right click: on a selected row the selection, on another row that row, below the rows
    // nothing (the background menu).
    void menuRequested(const QList<BrowserItem> &items, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // What the viewport shows: the scroll position and the keys of the rows in it, top first.
    struct ShownRows
    {
        int horizontal = 0;
        int vertical = 0;
        int topRow = -1;
        QStringList keys;
        bool operator==(const ShownRows &) const = default;
    };

    ShownRows shownRows();
    void requestMenu(const QModelIndex &index, const QPoint &globalPosition);
    void showSortOrder();
    void updateSpinnerTimer();
    void keepColumnWidths(int column, int width);
    void fitNameColumn();

    BrowserModel *const m_browser;
    ListingAdapter *const m_adapter;
    QBasicTimer m_spinnerTimer;
    ListingKeys m_keys;
    QString m_menuKey;
    bool m_fittingColumns = false;
    // Taken when the rows are about to change, compared at the layout that follows.
    std::optional<ShownRows> m_shownBeforeChange;
};
