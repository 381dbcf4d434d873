#pragma once

#include "core/accounts/account.h"
#include "core/accounts/jsonrecordfile.h"
#include "core/accounts/secretstore.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class R2Client;

// The connected accounts: read from "accounts.json" at construction, written back whole after
// every change, with each secret in the keyring and one cached R2Client per account id. Lives on
// the GUI thread; every call (file and keyring included) is synchronous. The clients it hands out
// run their requests on the I/O pool.
class AccountStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Account> accounts READ accounts NOTIFY accountsChanged)

public:
    // Reads ~/.local/share/Cairnbox/accounts.json; secrets in the keyring.
    explicit AccountStore(QObject *parent = nullptr);
    // Tests: another file, another secret store.
    AccountStore(const QString &filePath, SecretStore secrets, QObject *parent = nullptr);
    ~AccountStore() override;

    // ~/.local/share/Cairnbox/accounts.json; creates the folder.
    static QString storagePath();

    const QList<Account> &accounts() const { return m_accounts; }

    // Saves the secret, then appends the account and writes the file. Throws the keyring error of
    // the save; the account is then not added.
    void add(const Account &account, const QString &secretAccessKey);
    // Replaces the record with the same id in place. An absent or empty secret keeps the stored
    // one (carried over to a changed access key ID). Throws the keyring error of a save; the
    // record, its stored secret and the file are then unchanged. Unknown id: no change.
    void update(const Account &account, const std::optional<QString> &secretAccessKey = {});
    // Removes every record with the account's id, its cached client and, when no other record
    // uses its access key ID, its secret. Never fails.
    void remove(const Account &account);
    // The account's client, made on first use from the stored secret and cached under its id
    // until the account is updated or removed. Throws the keyring error of the load.
    std::shared_ptr<R2Client> client(const Account &account);

Q_SIGNALS:
    void accountsChanged();

private:
    bool isAccessKeyUsedByOthers(const QString &accessKeyID, const QUuid &exceptID) const;
    void persist();

    JsonRecordFile m_file;
    SecretStore m_secrets;
    QList<Account> m_accounts;
    QHash<QUuid, std::shared_ptr<R2Client>> m_clients;
};
