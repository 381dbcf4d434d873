#pragma once

#include "core/accounts/account.h"
#include "core/accounts/jsonrecordfile.h"
#include "core/accounts/secretstore.h"
#include "core/async/taskguard.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class R2Client;

// The connected accounts: read from "accounts.json" at construction, written back whole after
// every change, with each secret in the keyring and one cached R2Client per account id. Lives on
// the GUI thread. The file, the keyring's saves and removals are synchronous; the keyring's reads
// run on its own thread, one at a time, so a locked keyring never freezes the window and never
// stacks the desktop's password prompts. The clients it hands out run their requests on the I/O
// pool.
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
    // The record with this id.
    std::optional<Account> account(const QUuid &id) const;

    // Each change below that writes the file returns the failure of that write, as the text the
    // user sees ("The account list couldn’t be saved: …"), or none when the file was written. A
    // failed write keeps the change: the list in memory stays the truth for this run.

    // Saves the secret, then appends the account and writes the file. Throws the keyring error of
    // the save; the account is then not added.
    std::optional<QString> add(const Account &account, const QString &secretAccessKey);
    // Replaces the record with the same id in place and writes the file. Unknown id: no change.
    // A non-empty secret is saved under the record's access key ID, so it reaches every account
    // that shares that ID. With an absent or empty secret and a changed access key ID, the
    // stored secret of the old ID is copied to the new one (read from the keyring on this
    // thread when not yet known; none stored: the account goes on without), unless another
    // account already uses the new ID, whose secret then serves this one too. The old ID's
    // secret is removed once no other account uses it. Throws the keyring error of a save, or
    // of that read (other than a missing item); the record, the keyring and the file are then
    // unchanged.
    std::optional<QString> update(const Account &account,
                                  const std::optional<QString> &secretAccessKey = {});
    // Removes every record with the account's id, its cached client and, when no other record
    // uses its access key ID, its secret. Throws nothing.
    std::optional<QString> remove(const Account &account);

    // The client of the account with this id, made from the store's current record of it (never
    // from a copy a caller holds) and its secret, and cached until that record or the secret
    // changes. Waits only when the secret has not been read yet. Throws the keyring error of the
    // read, or a CairnboxError when no account has this id; CancelledError when the store goes
    // first.
    QCoro::Task<std::shared_ptr<R2Client>> client(QUuid accountID);
    // The same client without waiting, for synchronous callers: none while the secret has not
    // been read. Touches no keyring. Throws a CairnboxError when no account has this id.
    std::shared_ptr<R2Client> readyClient(const QUuid &accountID);
    // The secret stored for the access key ID, read as client() reads it. Throws the keyring
    // error of the read; CancelledError when the store goes first.
    QCoro::Task<QString> storedSecret(QString accessKeyID);

Q_SIGNALS:
    void accountsChanged();

private:
    struct KnownSecrets;

    bool isAccessKeyUsedByOthers(const QString &accessKeyID, const QUuid &exceptID) const;
    void secretChanged(const QString &accessKeyID, const std::optional<QString> &secret);
    std::optional<QString> persist();

    JsonRecordFile m_file;
    SecretStore m_secrets;
    QList<Account> m_accounts;
    QHash<QUuid, std::shared_ptr<R2Client>> m_clients;
    // The secrets read or saved so far, per access key ID; the keyring thread looks here first,
    // so accounts sharing a key ID cost one lookup.
    std::shared_ptr<KnownSecrets> m_known;
    // The clients and secret reads under way.
    TaskGuard m_tasks;
};
