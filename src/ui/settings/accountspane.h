#pragma once

#include "core/accounts/account.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class AccountListItemModel;
class AppModel;
class QListView;
class QToolButton;

// The Accounts tab: the connected accounts, each with its name and IDs, and add, edit and remove
// (buttons under the list and each row's context menu). Add and edit ask for the connect-account
// sheet over the settings window; remove asks first, then removes the account through the model.
// GUI thread.
class AccountsPane : public QWidget
{
    Q_OBJECT
public:
    explicit AccountsPane(AppModel *model, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *editButton() const { return m_edit; }
    QToolButton *removeButton() const { return m_remove; }
    // The selected row's account, looked up afresh in the store; none once it is gone.
    std::optional<Account> selectedAccount() const;

private:
    void selectionChanged();
    void updateButtons();
    void showMenu(const QPoint &position);
    void edit(const std::optional<Account> &account);

    AppModel *m_model;
    AccountListItemModel *m_rows;
    QListView *m_list;
    QToolButton *m_add;
    QToolButton *m_edit;
    QToolButton *m_remove;
    std::optional<QUuid> m_selected;
};
