#pragma once

#include "core/accounts/account.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

class AccountStore;

// The accounts pane's rows over the account store's list, in its order; reset whenever the store
// changes (a handful of accounts). GUI thread.
class AccountListItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The second line: the account ID, " · ", the access key ID.
    static constexpr int kDetailRole = Qt::UserRole + 1;

    explicit AccountListItemModel(AccountStore *store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Account *account(const QModelIndex &index) const;
    // The row of the account with this id, or an invalid index.
    QModelIndex indexOf(const QUuid &id) const;

private:
    AccountStore *m_store;
    QList<Account> m_accounts;
};

// Two lines per account: the name, then the IDs in a small monospaced font, cut in the middle.
class AccountDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
