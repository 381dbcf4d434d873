#pragma once

#include "core/accounts/account.h"

#include <QBasicTimer>
#include <QList>
#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class QMenu;
class QModelIndex;
class QToolButton;
class QTreeView;
class SidebarList;
class SidebarItemModel;

// The main window's sidebar: a section per account with its buckets (or a loading or error
// row), the "Favorites" section, their context menus and the "+" menu. The list's selection is
// AppModel::selection, both ways: the highlight is always the selected bucket's row. Each time it
// comes on screen, and whenever the account list changes while it shows, it asks for every
// account's bucket list. Holds no state of its own beyond the timer that turns the loading rows'
// busy indicators while any shows. GUI thread.
class SidebarView : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarView(AppModel *model, QWidget *parent = nullptr);
    ~SidebarView() override;

    QTreeView *list() const;
    SidebarItemModel *rows() const { return m_rows; }
    QToolButton *addButton() const { return m_addButton; }
    // The "+" button's menu, filled each time it opens.
    QMenu *addMenu() const { return m_addMenu; }

    // The menu the row offers, built from the current state; null for rows without one.
    std::unique_ptr<QMenu> contextMenu(const QModelIndex &index);
    // The account "New Bucket…" of the "+" menu works on: the selected bucket's, else the
    // first one.
    std::optional<Account> selectedOrFirstAccount() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void loadAllBuckets();
    // Repaints the loading rows' busy indicators while any shows.
    void animateLoadingRows();
    void syncSelection();
    void takeSelectionFromList();
    void rowClicked(const QModelIndex &index);
    void rowsReset();
    void showContextMenu(const QPoint &position);
    void fillAddMenu();
    void showAddMenu();

    AppModel *m_model;
    SidebarItemModel *m_rows;
    SidebarList *m_list;
    QToolButton *m_addButton;
    QMenu *m_addMenu;
    QList<QPersistentModelIndex> m_loadingRows;
    QBasicTimer m_busyTimer;
    bool m_syncing = false;
};
