#include "core/accounts/accountstore.h"

#include "core/accounts/keychainstore.h"
#include "core/async/iopool.h"
#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/s3/r2client.h"

#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QStandardPaths>

#include <mutex>

struct AccountStore::KnownSecrets
{
    std::optional<QString> find(const QString &accessKeyID) const
    {
        const std::lock_guard lock(mutex);
        const auto found = secrets.constFind(accessKeyID);
        return found == secrets.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    void set(const QString &accessKeyID, const std::optional<QString> &secret)
    {
        const std::lock_guard lock(mutex);
        if (secret)
            secrets.insert(accessKeyID, *secret);
        else
            secrets.remove(accessKeyID);
    }

    mutable std::mutex mutex;
    QHash<QString, QString> secrets;
};

AccountStore::AccountStore(QObject *parent)
    : AccountStore(storagePath(), SecretStore::keychain(), parent)
{}

AccountStore::AccountStore(const QString &filePath, SecretStore secrets, QObject *parent)
    : QObject(parent), m_file(filePath), m_secrets(std::move(secrets)),
      m_known(std::make_shared<KnownSecrets>())
{
    const std::optional<QJsonArray> records = m_file.read();
    if (!records)
        return;
    QList<Account> accounts;
    QSet<QUuid> ids;
    for (const QJsonValue &record : *records) {
        std::optional<Account> account = Account::fromJson(record);
        if (!account) {
            // One bad record makes the whole file unusable; it is kept aside before a write.
            m_file.markUnreadable();
            return;
        }
        account->id = JsonRecordFile::distinctId(account->id, ids);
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

std::optional<Account> AccountStore::account(const QUuid &id) const
{
    for (const Account &candidate : m_accounts) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> AccountStore::add(const Account &account, const QString &secretAccessKey)
{
    m_secrets.save(secretAccessKey, account.accessKeyID);
    secretChanged(account.accessKeyID, secretAccessKey);
    m_accounts.append(account);
    Q_EMIT accountsChanged();
    return persist();
}

std::optional<QString> AccountStore::update(const Account &account,
                                            const std::optional<QString> &secretAccessKey)
{
    const auto found = std::find_if(m_accounts.cbegin(), m_accounts.cend(),
                                    [&](const Account &a) { return a.id == account.id; });
    if (found == m_accounts.cend())
        return std::nullopt;
    const qsizetype index = found - m_accounts.cbegin();
    const QString oldKeyID = found->accessKeyID;
    const bool keyChanged = oldKeyID != account.accessKeyID;

    // Every save comes before any removal, so a failed save leaves the account working as it was.
    if (secretAccessKey && !secretAccessKey->isEmpty()) {
        m_secrets.save(*secretAccessKey, account.accessKeyID);
        secretChanged(account.accessKeyID, *secretAccessKey);
    } else if (keyChanged && !isAccessKeyUsedByOthers(account.accessKeyID, account.id)) {
        // No secret typed for a new key ID: the stored secret moves with the account rather than
        // leaving it without one. An account that has none to carry goes on without; any other
        // keyring failure stops the update before anything is removed.
        std::optional<QString> stored = m_known->find(oldKeyID);
        if (!stored) {
            try {
                stored = m_secrets.load(oldKeyID);
            } catch (const KeychainStore::KeychainError &error) {
                if (error.reason() != KeychainStore::KeychainError::Reason::ItemNotFound)
                    throw;
            }
        }
        if (stored) {
            m_secrets.save(*stored, account.accessKeyID);
            secretChanged(account.accessKeyID, *stored);
        }
    }
    if (keyChanged && !isAccessKeyUsedByOthers(oldKeyID, account.id)) {
        m_secrets.remove(oldKeyID);
        m_known->set(oldKeyID, std::nullopt);
    }

    m_accounts[index] = account;
    m_clients.remove(account.id);
    Q_EMIT accountsChanged();
    return persist();
}

std::optional<QString> AccountStore::remove(const Account &account)
{
    if (!isAccessKeyUsedByOthers(account.accessKeyID, account.id)) {
        m_secrets.remove(account.accessKeyID);
        m_known->set(account.accessKeyID, std::nullopt);
    }
    m_accounts.removeIf([&](const Account &a) { return a.id == account.id; });
    m_clients.remove(account.id);
    Q_EMIT accountsChanged();
    return persist();
}

QCoro::Task<std::shared_ptr<R2Client>> AccountStore::client(QUuid accountID)
{
    const std::stop_token alive = m_tasks.token();
    while (true) {
        if (std::shared_ptr<R2Client> ready = readyClient(accountID))
            co_return ready;
        // The record may change while its secret is read: the next round makes the client from
        // the record as it then stands.
        auto reading = storedSecret(account(accountID)->accessKeyID);
        co_await reading;
        if (alive.stop_requested())
            throw CancelledError();
    }
}

std::shared_ptr<R2Client> AccountStore::readyClient(const QUuid &accountID)
{
    const std::optional<Account> record = account(accountID);
    if (!record)
        throw CairnboxError(QStringLiteral("The account is no longer connected."));
    if (const auto cached = m_clients.constFind(accountID); cached != m_clients.cend())
        return *cached;
    const std::optional<QString> secret = m_known->find(record->accessKeyID);
    if (!secret)
        return nullptr;
    auto made =
        std::make_shared<R2Client>(record->host(), S3Credentials{record->accessKeyID, *secret});
    m_clients.insert(accountID, made);
    return made;
}

QCoro::Task<QString> AccountStore::storedSecret(QString accessKeyID)
{
    const std::stop_token alive = m_tasks.token();
    if (const std::optional<QString> known = m_known->find(accessKeyID))
        co_return *known;
    // The keyring thread runs one lookup at a time; a lookup queued behind another of the same
    // key ID finds its answer already known.
    auto lookup = runOnPool(keyringThread(), [known = m_known, load = m_secrets.load, accessKeyID] {
        if (const std::optional<QString> found = known->find(accessKeyID))
            return *found;
        const QString read = load(accessKeyID);
        // A secret saved meanwhile is newer than the one read.
        const std::lock_guard lock(known->mutex);
        auto stored = known->secrets.find(accessKeyID);
        if (stored == known->secrets.end())
            stored = known->secrets.insert(accessKeyID, read);
        return *stored;
    });
    const QString secret = co_await lookup;
    if (alive.stop_requested())
        throw CancelledError();
    co_return m_known->find(accessKeyID).value_or(secret);
}

void AccountStore::secretChanged(const QString &accessKeyID, const std::optional<QString> &secret)
{
    m_known->set(accessKeyID, secret);
    // Accounts sharing a key ID share its keyring item: each of their clients signs with the
    // new secret from its next request on.
    for (const Account &other : std::as_const(m_accounts)) {
        if (other.accessKeyID == accessKeyID)
            m_clients.remove(other.id);
    }
}

bool AccountStore::isAccessKeyUsedByOthers(const QString &accessKeyID, const QUuid &exceptID) const
{
    return std::any_of(m_accounts.cbegin(), m_accounts.cend(), [&](const Account &a) {
        return a.id != exceptID && a.accessKeyID == accessKeyID;
    });
}

std::optional<QString> AccountStore::persist()
{
    QJsonArray records;
    for (const Account &account : std::as_const(m_accounts))
        records.append(account.toJson());
    QString reason;
    if (m_file.write(records, &reason))
        return std::nullopt;
    return QStringLiteral("The account list couldn\u2019t be saved: %1.").arg(reason);
}
