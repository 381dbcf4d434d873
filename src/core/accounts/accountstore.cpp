#include "core/accounts/accountstore.h"

#include "core/accounts/keychainstore.h"
#include "core/s3/r2client.h"

#include <QDir>
#include <QJsonArray>
#include <QStandardPaths>

AccountStore::AccountStore(QObject *parent)
    : AccountStore(storagePath(), SecretStore::keychain(), parent)
{}

AccountStore::AccountStore(const QString &filePath, SecretStore secrets, QObject *parent)
    : QObject(parent), m_file(filePath), m_secrets(std::move(secrets))
{
    const std::optional<QJsonArray> records = m_file.read();
    if (!records)
        return;
    QList<Account> accounts;
    for (const QJsonValue &record : *records) {
        const std::optional<Account> account = Account::fromJson(record);
        if (!account) {
            // One bad record makes the whole file unusable; it is kept aside before a write.
            m_file.markUnreadable();
            return;
        }
        accounts.append(*account);
    }
    m_accounts = accounts;
}

AccountStore::~AccountStore() = default;

QString AccountStore::storagePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Cairnbox");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/accounts.json");
}

void AccountStore::add(const Account &account, const QString &secretAccessKey)
{
    m_secrets.save(secretAccessKey, account.accessKeyID);
    m_accounts.append(account);
    Q_EMIT accountsChanged();
    persist();
}

void AccountStore::update(const Account &account, const std::optional<QString> &secretAccessKey)
{
    const auto found = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
                                    [&](const Account &a) { return a.id == account.id; });
    if (found == m_accounts.cend())
        return;
    const qsizetype index = found - m_accounts.cbegin();
    const QString oldKeyID = found->accessKeyID;
    const bool keyChanged = oldKeyID != account.accessKeyID;

    // Every save comes before any removal, so a failed save leaves the account working as it was.
    if (secretAccessKey && !secretAccessKey->isEmpty()) {
        m_secrets.save(*secretAccessKey, account.accessKeyID);
    } else if (keyChanged && !isAccessKeyUsedByOthers(account.accessKeyID, account.id)) {
        // No secret typed for a new key ID: the stored secret moves with the account rather than
        // leaving it without one. An account that has none to carry goes on without; any other
        // keyring failure stops the update before anything is removed.
        std::optional<QString> stored;
        try {
            stored = m_secrets.load(oldKeyID);
        } catch (const KeychainStore::KeychainError &error) {
            if (error.reason() != KeychainStore::KeychainError::Reason::ItemNotFound)
                throw;
        }
        if (stored)
            m_secrets.save(*stored, account.accessKeyID);
    }
    if (keyChanged && !isAccessKeyUsedByOthers(oldKeyID, account.id))
        m_secrets.remove(oldKeyID);

    m_accounts[index] = account;
    m_clients.remove(account.id);
    Q_EMIT accountsChanged();
    persist();
}

void AccountStore::remove(const Account &account)
{
    if (!isAccessKeyUsedByOthers(account.accessKeyID, account.id))
        m_secrets.remove(account.accessKeyID);
    m_accounts.removeIf([&](const Account &a) { return a.id == account.id; });
    m_clients.remove(account.id);
    Q_EMIT accountsChanged();
    persist();
}

std::shared_ptr<R2Client> AccountStore::client(const Account &account)
{
    if (const auto cached = m_clients.constFind(account.id); cached != m_clients.cend())
        return *cached;
    const QString secret = m_secrets.load(account.accessKeyID);
    auto client =
        std::make_shared<R2Client>(account.host(), S3Credentials{account.accessKeyID, secret});
    m_clients.insert(account.id, client);
    return client;
}

bool AccountStore::isAccessKeyUsedByOthers(const QString &accessKeyID, const QUuid &exceptID) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&](const Account &a) {
        return a.id != exceptID && a.accessKeyID == accessKeyID;
    });
}

void AccountStore::persist()
{
    QJsonArray records;
    for (const Account &account : std::as_const(m_accounts))
        records.append(account.toJson());
    m_file.write(records);
}
