/*
 * Checks what each change to the account store leaves in its list, its file, the keyring and its
 * cached clients, using real files, a real keyring and a test S3 server. Most tests take accounts
 * from makeAccount, which notes each new key ID so that cleanup can delete its secret, and write
 * to the folder that init makes for them. Failures and counts come from replacing single functions
 * of SecretStore::keychain(), the rest staying real. A second AccountStore on the same path plays
 * the next start of the program and shows what was written. clientOf turns the asynchronous client
 * request into a plain call.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/keychainstore.h"
#include "core/s3/r2client.h"
#include "support/motofixture.h"
#include "support/outputcapture.h"
#include "support/scratchmount.h"
#include "support/testservices.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

// The store's client, waited for as a task would; rethrows its failure.
std::shared_ptr<R2Client> clientOf(AccountStore &store, const QUuid &accountID)
{
    std::shared_ptr<R2Client> client;
    std::exception_ptr failure;
    // QCoro's waitFor never returns from a task that throws: the failure is caught inside.
    const auto waiting = [&]() -> QCoro::Task<> {
        try {
            // The task gets a name before it is awaited, and both steps sit inside the try, so a
            // failure from either ends up in `failure`.
            auto made = store.client(accountID);
            client = co_await made;
        } catch (...) {
            failure = std::current_exception();
        }
    };
    // The lambda is a named variable because its coroutine reaches the captures through it. A
    // temporary lambda would be gone when a suspended task resumed.
    auto task = waiting();
    // Runs an event loop until the task ends, so answers from other threads can reach this one
    // meanwhile.
    QCoro::waitFor(task);
    if (failure)
        std::rethrow_exception(failure);
    return client;
}

} // namespace

// File in a temporary folder, secrets in the real Secret Service that tests/run starts.
class TstAccountStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartMakesTheFolderButNoFile();
    void addSavesTheSecretFirstThenTheFile();
    void aFailedAddChangesNothing();
    void accountsSharingAKeyIDShareOneSecret();
    void updateWithoutASecretKeepsTheStoredOne_data();
    void updateWithoutASecretKeepsTheStoredOne();
    void updateOfAnUnknownAccountDoesNothing();
    void updateThatChangesTheKeyIDCarriesTheSecretOver();
    void aFailedUpdateLeavesTheAccountWorking();
    void anUpdatedKeyIDStillUsedByAnotherAccountKeepsItsSecret();
    void removeDropsTheClientAndAnUnsharedSecret();
    void removeKeepsASecretThatAnotherAccountUses();
    void aBadFileGivesAnEmptyListAndIsKeptAside();
    void recordsSharingAnIdAreRemovedOneByOne();
    void aFailedWriteKeepsTheChangeForTheRunAndSaysWhy();
    void aClientFromTheStoreListsBuckets();
    void aClientIsMadeFromTheCurrentRecord();
    void aNewSecretReachesEveryAccountSharingTheKeyID();
    void secretsAreReadOffTheGuiThreadOnceForEachKeyID();
    void theSecretReachesNoFileLogOrErrorText();

private:
    Account makeAccount(const QString &name = QStringLiteral("Work")) const;
    QByteArray fileBytes() const;
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_keyIDs; // removed from the keyring after each test
};

void TstAccountStore::initTestCase()
{
    // The default location for this process only.
    static QTemporaryDir dataHome;
    // Both variables are set here, ahead of the first test, because stores and clients made later
    // take their folder and server from them. The folder is static so that it lasts until the
    // process ends.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    qputenv("CAIRNBOX_S3_ENDPOINT", TestServices::moto().toEncoded());
}

// Gives each test an empty folder; assigning the new one deletes the folder of the test before.
// The file itself is not created, so a store on m_path starts with no accounts.
void TstAccountStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("accounts.json"));
}

// Runs after a failed test too. The IDs include some whose secret was never saved or is already
// deleted, so deleteSecret is also called for items that are not there.
void TstAccountStore::cleanup()
{
    for (const QString &keyID : std::as_const(m_keyIDs))
        KeychainStore::deleteSecret(keyID);
    m_keyIDs.clear();
}

// Gives every account a random key ID of 32 hex digits, so tests do not meet in the keyring they
// share. Some tests call it just for a fresh key ID that cleanup will know about.
Account TstAccountStore::makeAccount(const QString &name) const
{
    const QString keyID = QUuid::createUuid().toString(QUuid::Id128);
    // The method is const for its callers, yet has to note the ID. The cast is allowed because the
    // test object itself is not const.
    const_cast<TstAccountStore *>(this)->m_keyIDs.append(keyID);
    return Account(name, QStringLiteral("abc"), keyID, R2Jurisdiction::Standard);
}

// A file that is missing or cannot be opened reads the same as an empty one, which lets a test
// compare with an empty array to mean "nothing written yet".
QByteArray TstAccountStore::fileBytes() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstAccountStore::firstStartMakesTheFolderButNoFile()
{
    // Without a path the store uses storagePath(), here under the temporary XDG_DATA_HOME. Making
    // the store creates the folder; the file waits for the first write.
    AccountStore store;
    QVERIFY(store.accounts().isEmpty());
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Cairnbox");
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/accounts.json")));
    QCOMPARE(AccountStore::storagePath(), folder + QStringLiteral("/accounts.json"));
}

void TstAccountStore::addSavesTheSecretFirstThenTheFile()
{
    const Account account = makeAccount(QStringLiteral("Büro/Work"));
    const QString secret = QStringLiteral("secret-%1").arg(QUuid::createUuid().toString());
    QByteArray fileAtSave;
    SecretStore secrets = SecretStore::keychain();
    // Notes the file's content at the moment the secret is saved, then does the real save. If the
    // file were written first, fileAtSave would hold the new record.
    secrets.save = [&](const QString &s, const QString &keyID) {
        fileAtSave = fileBytes();
        KeychainStore::saveSecret(s, keyID);
    };
    AccountStore store(m_path, secrets);
    QSignalSpy changed(&store, &AccountStore::accountsChanged);
    store.add(account, secret);

    QCOMPARE(fileAtSave, QByteArray());
    QCOMPARE(store.accounts(), QList<Account>{account});
    QCOMPARE(changed.size(), 1);
    // Also proves that the replaced save ran, since an empty fileAtSave alone would look the same
    // if it had not.
    QCOMPARE(KeychainStore::loadSecret(account.accessKeyID), secret);
    QVERIFY(!fileBytes().contains(secret.toUtf8()));
    // The file is expected to hold "ü" as its two UTF-8 bytes and the slash with a backslash
    // before it. The escape \xbc ends at "r", which is not a hex digit.
    QVERIFY(fileBytes().contains("B\xc3\xbcro\\/Work"));

    // A new store reads back what was written.
    AccountStore reread(m_path, SecretStore::keychain());
    QCOMPARE(reread.accounts(), QList<Account>{account});
}

void TstAccountStore::aFailedAddChangesNothing()
{
    AccountStore first(m_path, SecretStore::keychain());
    first.add(makeAccount(), QStringLiteral("s1"));
    const QByteArray before = fileBytes();

    SecretStore failing = SecretStore::keychain();
    // Replaces the save alone, so the second store still loads the account that the first one
    // wrote.
    failing.save = [](const QString &, const QString &) {
        throw KeychainStore::KeychainError(2,
                                           QStringLiteral("Cannot get secret of a locked object"));
    };
    AccountStore store(m_path, failing);
    QSignalSpy changed(&store, &AccountStore::accountsChanged);
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             store.add(makeAccount(), QStringLiteral("s2")));
    // The one account is the one read from the file. The exception has to leave before the list,
    // the signal and the file are touched.
    QCOMPARE(store.accounts().size(), 1);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(fileBytes(), before);
}

void TstAccountStore::accountsSharingAKeyIDShareOneSecret()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account standard = makeAccount();
    Account eu = makeAccount(QStringLiteral("EU"));
    eu.accessKeyID = standard.accessKeyID;
    eu.jurisdiction = R2Jurisdiction::Eu;
    store.add(standard, QStringLiteral("first"));
    store.add(eu, QStringLiteral("last"));
    // The keyring holds one item for each key ID, so the second add replaced "first" with "last"
    // for both accounts.
    QCOMPARE(KeychainStore::loadSecret(standard.accessKeyID), QStringLiteral("last"));
    // The shared secret does not mix up the clients: each is made for its own account's host, and
    // the two jurisdictions differ.
    QCOMPARE(clientOf(store, standard.id)->host(), standard.host());
    QCOMPARE(clientOf(store, eu.id)->host(), eu.host());
}

void TstAccountStore::updateWithoutASecretKeepsTheStoredOne_data()
{
    QTest::addColumn<std::optional<QString>>("secret");
    // An optional without a value and one holding an empty string must both mean "keep the stored
    // secret". Saving the empty one would wipe "kept".
    QTest::newRow("absent") << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>(QString());
}

void TstAccountStore::updateWithoutASecretKeepsTheStoredOne()
{
    QFETCH(std::optional<QString>, secret);
    AccountStore store(m_path, SecretStore::keychain());
    const Account first = makeAccount(QStringLiteral("First"));
    const Account account = makeAccount();
    store.add(first, QStringLiteral("s0"));
    store.add(account, QStringLiteral("kept"));
    const std::shared_ptr<R2Client> before = clientOf(store, account.id);
    // The same pointer comes back, so the client is cached between calls.
    QCOMPARE(clientOf(store, account.id), before);

    Account edited = account;
    edited.name = QStringLiteral("Renamed");
    edited.jurisdiction = R2Jurisdiction::Fedramp;
    // Until the update, the cached client serves even the edited copy.
    QCOMPARE(clientOf(store, edited.id), before);
    QSignalSpy changed(&store, &AccountStore::accountsChanged);
    store.update(edited, secret);

    QCOMPARE(changed.size(), 1);
    // The edited account stays in second place; an update that removed and appended would pass
    // with one account, which is why `first` is there.
    QCOMPARE(store.accounts(), QList<Account>({first, edited}));
    QCOMPARE(KeychainStore::loadSecret(account.accessKeyID), QStringLiteral("kept"));
    const std::shared_ptr<R2Client> after = clientOf(store, edited.id);
    // `before` still owns the old client, so the new one cannot be given the same address and the
    // pointers differ only if a new client was made.
    QVERIFY(after != before);
    QCOMPARE(after->host(), edited.host());
    QCOMPARE(AccountStore(m_path, SecretStore::keychain()).accounts(),
             QList<Account>({first, edited}));
}

void TstAccountStore::updateOfAnUnknownAccountDoesNothing()
{
    int keyringCalls = 0;
    SecretStore counting = SecretStore::keychain();
    counting.save = [&](const QString &s, const QString &k) {
        ++keyringCalls;
        KeychainStore::saveSecret(s, k);
    };
    counting.remove = [&](const QString &k) {
        ++keyringCalls;
        KeychainStore::deleteSecret(k);
    };
    AccountStore store(m_path, counting);
    store.add(makeAccount(), QStringLiteral("s"));
    // The add above saved a secret and was counted, so the count starts again for the update
    // alone.
    keyringCalls = 0;
    const QByteArray before = fileBytes();
    QSignalSpy changed(&store, &AccountStore::accountsChanged);
    // makeAccount gives this account an ID the store has not seen. Even with a typed secret, the
    // update must not reach the keyring, the file or the signal.
    store.update(makeAccount(QStringLiteral("Stranger")), QStringLiteral("new"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(keyringCalls, 0);
    QCOMPARE(fileBytes(), before);
}

void TstAccountStore::updateThatChangesTheKeyIDCarriesTheSecretOver()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account account = makeAccount();
    store.add(account, QStringLiteral("carried"));
    Account edited = account;
    edited.accessKeyID = makeAccount().accessKeyID;
    // With no secret given, the store has to read the one under the old key ID and save it under
    // the new one before the old item is deleted.
    store.update(edited);

    QCOMPARE(KeychainStore::loadSecret(edited.accessKeyID), QStringLiteral("carried"));
    // No other account uses the old key ID, so its item must be gone and loading it throws.
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             KeychainStore::loadSecret(account.accessKeyID));
    QCOMPARE(clientOf(store, edited.id)->host(), edited.host());

    // A typed secret for a new key ID is saved under it, and the old item goes.
    Account again = edited;
    again.accessKeyID = makeAccount().accessKeyID;
    store.update(again, QStringLiteral("typed"));
    QCOMPARE(KeychainStore::loadSecret(again.accessKeyID), QStringLiteral("typed"));
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             KeychainStore::loadSecret(edited.accessKeyID));
}

void TstAccountStore::aFailedUpdateLeavesTheAccountWorking()
{
    bool failSaves = false;
    SecretStore secrets = SecretStore::keychain();
    // The flag is captured by reference, so saves work for the first add and fail from the moment
    // the test sets it.
    secrets.save = [&](const QString &s, const QString &k) {
        if (failSaves)
            throw KeychainStore::KeychainError(
                2, QStringLiteral("Cannot get secret of a locked object"));
        KeychainStore::saveSecret(s, k);
    };
    AccountStore store(m_path, secrets);
    const Account account = makeAccount();
    store.add(account, QStringLiteral("original"));
    const QByteArray before = fileBytes();
    failSaves = true;

    Account newKey = account;
    newKey.accessKeyID = makeAccount().accessKeyID;
    // Three updates that need a save are tried in turn: a new key ID with a typed secret, a new
    // key ID with the old secret carried over, and the same key ID with a new secret.
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             store.update(newKey, QStringLiteral("typed")));
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError, store.update(newKey));
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             store.update(account, QStringLiteral("replacement")));

    QCOMPARE(store.accounts(), QList<Account>{account});
    QCOMPARE(fileBytes(), before);
    // The old item may be deleted only after the new save has succeeded; otherwise the failed
    // change of key ID would have lost "original".
    QCOMPARE(KeychainStore::loadSecret(account.accessKeyID), QStringLiteral("original"));
    QCOMPARE(clientOf(store, account.id)->host(), account.host());
}

void TstAccountStore::anUpdatedKeyIDStillUsedByAnotherAccountKeepsItsSecret()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account a = makeAccount(QStringLiteral("A"));
    Account b = makeAccount(QStringLiteral("B"));
    b.accessKeyID = a.accessKeyID;
    store.add(a, QStringLiteral("shared"));
    store.add(b, QStringLiteral("shared"));

    Account moved = a;
    moved.accessKeyID = makeAccount().accessKeyID;
    // A leaves the shared key ID while B stays on it, so this update saves "own" under the new ID
    // and must leave the old item alone.
    store.update(moved, QStringLiteral("own"));
    QCOMPARE(KeychainStore::loadSecret(b.accessKeyID), QStringLiteral("shared"));
    QCOMPARE(KeychainStore::loadSecret(moved.accessKeyID), QStringLiteral("own"));

    // Moving onto a key ID another account already uses keeps that account's secret.
    Account c = makeAccount(QStringLiteral("C"));
    store.add(c, QStringLiteral("c-secret"));
    Account onto = c;
    onto.accessKeyID = b.accessKeyID;
    // No secret is typed, so carrying C's own over would put "c-secret" in the place of "shared"
    // and break B.
    store.update(onto);
    QCOMPARE(KeychainStore::loadSecret(b.accessKeyID), QStringLiteral("shared"));
}

void TstAccountStore::removeDropsTheClientAndAnUnsharedSecret()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account account = makeAccount();
    store.add(account, QStringLiteral("s"));
    // Makes the store cache a client, so that the removal has one to drop. Were it kept, the call
    // after the removal would return it instead of failing.
    QVERIFY(clientOf(store, account.id));
    QSignalSpy changed(&store, &AccountStore::accountsChanged);
    store.remove(account);
    QCOMPARE(changed.size(), 1);
    QVERIFY(store.accounts().isEmpty());
    try {
        // A plain try is used because the message is checked as well as the type. QFAIL is reached
        // only if the call returns.
        clientOf(store, account.id);
        QFAIL("no error");
    } catch (const CairnboxError &error) {
        QCOMPARE(error.text(), QStringLiteral("The account is no longer connected."));
    }
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             KeychainStore::loadSecret(account.accessKeyID));
    QCOMPARE(AccountStore(m_path, SecretStore::keychain()).accounts(), QList<Account>());

    // Removing what is not there still rewrites the file.
    QFile::remove(m_path);
    // The account is already gone from the list, yet the write happens and an empty list is stored
    // as "[]".
    store.remove(account);
    QCOMPARE(fileBytes(), QByteArray("[]"));
}

void TstAccountStore::removeKeepsASecretThatAnotherAccountUses()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account a = makeAccount(QStringLiteral("A"));
    Account b = makeAccount(QStringLiteral("B"));
    b.accessKeyID = a.accessKeyID;
    store.add(a, QStringLiteral("shared"));
    store.add(b, QStringLiteral("shared"));
    // The first removal leaves B using the key ID, so the secret stays. Removing B, its last user,
    // deletes it.
    store.remove(a);
    QCOMPARE(store.accounts(), QList<Account>{b});
    QCOMPARE(KeychainStore::loadSecret(b.accessKeyID), QStringLiteral("shared"));
    store.remove(b);
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             KeychainStore::loadSecret(b.accessKeyID));
}

void TstAccountStore::aBadFileGivesAnEmptyListAndIsKeptAside()
{
    // The text is valid JSON with one record the store does not accept, so this goes further than
    // broken syntax.
    const QByteArray bad = R"([{"accessKeyID":"k","accountID":"a",
        "id":"0F8FAD5B-D9CB-469F-A165-70867728950E","jurisdiction":"apac","name":"n"}])";
    {
        // The inner block closes the file, which writes out its buffer, before the store reads it.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bad);
    }
    AccountStore store(m_path, SecretStore::keychain());
    QVERIFY(store.accounts().isEmpty());
    // Loading alone leaves the bad file where it is. It is set aside when the next write would
    // replace it.
    QCOMPARE(fileBytes(), bad);

    store.add(makeAccount(), QStringLiteral("s"));
    QCOMPARE(AccountStore(m_path, SecretStore::keychain()).accounts(), store.accounts());
    // The name ends in a part that the test does not know, hence the pattern. Exactly one copy
    // must exist, with the old bytes unchanged.
    const QStringList aside =
        QDir(m_dir->path()).entryList({QStringLiteral("accounts.json.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bad);
}

void TstAccountStore::recordsSharingAnIdAreRemovedOneByOne()
{
    // Two records with one id (a file merged by hand or by a sync tool): removing one must not
    // take the other with it, nor its secret.
    const Account a = makeAccount(QStringLiteral("A"));
    Account b = makeAccount(QStringLiteral("B"));
    b.id = a.id;
    // The records are written straight to the file and not through add, so their secrets have to
    // be put in the keyring here.
    KeychainStore::saveSecret(QStringLiteral("sa"), a.accessKeyID);
    KeychainStore::saveSecret(QStringLiteral("sb"), b.accessKeyID);
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonArray{a.toJson(), b.toJson()}).toJson());
    }
    AccountStore store(m_path, SecretStore::keychain());
    QCOMPARE(store.accounts().size(), 2);
    // The first record keeps the shared ID and the second gets a new one on loading, with its name
    // and key ID unchanged.
    QCOMPARE(store.accounts().first(), a);
    const Account second = store.accounts().last();
    QVERIFY(second.id != a.id);
    QCOMPARE(second.name, b.name);
    QCOMPARE(second.accessKeyID, b.accessKeyID);
    QVERIFY(clientOf(store, second.id));

    // No value returned means that the file was written. As the IDs now differ, only A's record
    // matches.
    QCOMPARE(store.remove(a), std::nullopt);
    QCOMPARE(store.accounts(), QList<Account>{second});
    // Equality with `second` shows that the new ID was stored too, so it stays the same at the
    // next start.
    QCOMPARE(AccountStore(m_path, SecretStore::keychain()).accounts(), QList<Account>{second});
    QCOMPARE(KeychainStore::loadSecret(b.accessKeyID), QStringLiteral("sb"));
}

void TstAccountStore::aFailedWriteKeepsTheChangeForTheRunAndSaysWhy()
{
    // A file system of 64 KiB is small enough to fill for real. Where it cannot be mounted the
    // test is skipped, with the reason.
    const ScratchMount disk(64 * 1024, ScratchMount::Access::ReadWrite);
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.failure()));
    const QString path = disk.path() + QStringLiteral("/accounts.json");
    AccountStore store(path, SecretStore::keychain());
    const Account first = makeAccount(QStringLiteral("First"));
    QCOMPARE(store.add(first, QStringLiteral("s1")), std::nullopt);

    QFile filler(disk.path() + QStringLiteral("/filler"));
    // Unbuffered, so that write() reports what the disk did. With a buffer it could return success
    // for bytes that have no room.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Goes on until a write stores nothing or fails; a partly stored block counts as progress and
    // is followed by another try. At 4096 bytes a block, 65536 bytes hold at most 16.
    while (filler.write(QByteArray(4096, 'x')) > 0) {
    }
    const QString full =
        QStringLiteral("The account list couldn\u2019t be saved: No space left on device.");
    Account second = makeAccount(QStringLiteral("Second"));
    // All three kinds of change return the same message instead of throwing, and each still takes
    // effect in memory.
    QCOMPARE(store.add(second, QStringLiteral("s2")), full);
    second.name = QStringLiteral("Renamed");
    QCOMPARE(store.update(second), full);
    QCOMPARE(store.remove(first), full);
    // The list in memory is the truth for the run; the file keeps its last whole state.
    QCOMPARE(store.accounts(), QList<Account>{second});
    // The file holds what it had before the disk filled up, so a failed write must not cut short
    // or empty the existing file.
    QCOMPARE(AccountStore(path, SecretStore::keychain()).accounts(), QList<Account>{first});

    // With room again, the next write stores everything the run changed.
    filler.remove();
    const Account third = makeAccount(QStringLiteral("Third"));
    QCOMPARE(store.add(third, QStringLiteral("s3")), std::nullopt);
    // The second account, renamed while the disk was full, is stored along with the third: a write
    // covers the whole list and not just the latest change.
    QCOMPARE(AccountStore(path, SecretStore::keychain()).accounts(),
             QList<Account>({second, third}));
}

void TstAccountStore::aClientFromTheStoreListsBuckets()
{
    MotoFixture moto;
    // The server is shared with other tests, so the bucket needs a name of its own and is searched
    // for among whatever else is listed.
    const QString bucket = TestServices::uniqueName(QStringLiteral("store"));
    moto.createBucket(bucket);

    AccountStore store(m_path, SecretStore::keychain());
    const Account account = makeAccount();
    // This server accepts a made-up secret, so the test is about the path from store to client to
    // answer and not about signatures.
    store.add(account, QStringLiteral("any-secret"));
    const QList<Bucket> buckets = clientOf(store, account.id)->listBuckets();
    QVERIFY(std::any_of(buckets.cbegin(), buckets.cend(),
                        [&](const Bucket &b) { return b.name == bucket; }));
}

void TstAccountStore::aClientIsMadeFromTheCurrentRecord()
{
    AccountStore store(m_path, SecretStore::keychain());
    const Account opened = makeAccount();
    store.add(opened, QStringLiteral("s"));
    Account edited = opened;
    // The account ID is part of the host name, so a client made from the old record would show the
    // host for "abc" instead of "def".
    edited.accountID = QStringLiteral("def");
    store.update(edited);

    // A caller holding the copy it opened with still gets the edited endpoint, and so does
    // everyone after it: the cache never holds a client of an old record.
    QCOMPARE(clientOf(store, opened.id)->host(), edited.host());
    // Comes after the line above on purpose: readyClient does not wait, and it is clientOf that
    // has made the client by now.
    QCOMPARE(store.readyClient(opened.id)->host(), edited.host());
}

void TstAccountStore::aNewSecretReachesEveryAccountSharingTheKeyID()
{
    // The signature-checking server tells the right secret from a wrong one.
    const TestServices::AuthMoto auth = TestServices::authMoto();
    qputenv("CAIRNBOX_S3_ENDPOINT", auth.url.toEncoded());
    // Puts the usual server back however the test ends, also when a check returns early, so that
    // later tests do not talk to this one.
    const auto restore =
        qScopeGuard([] { qputenv("CAIRNBOX_S3_ENDPOINT", TestServices::moto().toEncoded()); });
    AccountStore store(m_path, SecretStore::keychain());
    // Built by hand because the server knows one particular key ID, which a random one from
    // makeAccount would not match.
    const Account a(QStringLiteral("A"), QStringLiteral("abc"), auth.accessKeyID,
                    R2Jurisdiction::Standard);
    const Account b(QStringLiteral("B"), QStringLiteral("abd"), auth.accessKeyID,
                    R2Jurisdiction::Standard);
    store.add(a, QStringLiteral("wrong"));
    store.add(b, QStringLiteral("wrong"));
    // Besides showing that the server refuses the secret, this leaves B with a cached client that
    // was made with "wrong".
    QVERIFY_THROWS_EXCEPTION(std::exception, clientOf(store, b.id)->listBuckets());

    // A and B share one keyring item: the secret typed for A is B's too.
    store.update(a, auth.secretAccessKey);
    // Works only if updating A also dropped B's cached client and the secret it was made with.
    // There is nothing to compare: a refusal would throw and fail the test.
    clientOf(store, b.id)->listBuckets();
    clientOf(store, a.id)->listBuckets();
    QCOMPARE(KeychainStore::loadSecret(auth.accessKeyID), auth.secretAccessKey);
}

void TstAccountStore::secretsAreReadOffTheGuiThreadOnceForEachKeyID()
{
    // Atomic because the replaced load runs on other threads while this one waits.
    std::atomic<int> reads = 0;
    std::atomic<bool> onGuiThread = false;
    QThread *const gui = QThread::currentThread();
    SecretStore secrets = SecretStore::keychain();
    secrets.load = [&](const QString &keyID) {
        ++reads;
        if (QThread::currentThread() == gui)
            onGuiThread = true;
        return KeychainStore::loadSecret(keyID);
    };
    QList<Account> accounts;
    {
        // A separate store with the plain keychain writes the accounts, so its reads are not
        // counted and whatever it remembers goes with it at the end of the block.
        AccountStore writer(m_path, SecretStore::keychain());
        const Account first = makeAccount(QStringLiteral("First"));
        for (int i = 0; i < 5; ++i) {
            Account sharing = makeAccount(QStringLiteral("Sharing %1").arg(i));
            // Replaces the ID that makeAccount chose, giving five accounts on one key ID. With
            // "Own" there are six accounts and two key IDs.
            sharing.accessKeyID = first.accessKeyID;
            writer.add(sharing, QStringLiteral("shared"));
            accounts << sharing;
        }
        const Account own = makeAccount(QStringLiteral("Own"));
        writer.add(own, QStringLiteral("own"));
        accounts << own;
    }

    // A fresh start knows no secret: each key ID is read once, none on this thread.
    AccountStore store(m_path, secrets);
    std::vector<QCoro::Task<std::shared_ptr<R2Client>>> asked;
    for (const Account &account : std::as_const(accounts)) {
        QVERIFY(!store.readyClient(account.id));
        // Every request is started before the first is waited for. The five that share a key ID
        // overlap, so they have to join one read and cannot rely on an earlier one being finished.
        asked.push_back(store.client(account.id));
    }
    for (QCoro::Task<std::shared_ptr<R2Client>> &task : asked)
        QVERIFY(QCoro::waitFor(task));
    // One read for the shared key ID and one for "Own"; six would mean one for each account.
    QCOMPARE(reads.load(), 2);
    QVERIFY(!onGuiThread);
}

void TstAccountStore::theSecretReachesNoFileLogOrErrorText()
{
    // The random part makes the secret unlike other text, so finding it anywhere means that it
    // leaked.
    const QString secret = QStringLiteral("never-shown-%1").arg(QUuid::createUuid().toString());
    OutputCapture capture;
    QStringList errorTexts;
    {
        // A line known to be logged. Without it, a capture that caught nothing would pass the
        // check for the secret.
        qWarning("capturing");
        MotoFixture moto;
        AccountStore store(m_path, SecretStore::keychain());
        const Account account = makeAccount();
        store.add(account, secret);
        // Sends a real signed request, so that whatever the client logs on the way is captured
        // too.
        clientOf(store, account.id)->listBuckets();
        Account edited = account;
        edited.accessKeyID = makeAccount().accessKeyID;
        // Carries the secret to a new key ID, which takes it through both the load and the save.
        store.update(edited);
        clientOf(store, edited.id)->listBuckets();
        store.remove(edited);
        try {
            // The first of the two error texts: the account has just been removed, so no client
            // can be made.
            clientOf(store, edited.id);
        } catch (const CairnboxError &error) {
            errorTexts << error.text();
        }
        try {
            // The signature-checking server refuses a key pair it does not know.
            R2Client::Environment environment = R2Client::Environment::standard();
            environment.endpoint = TestServices::authMoto().url;
            // Made without the store, to pair a key ID the server knows with a secret that is
            // wrong for it. The refusal gives the second text.
            R2Client(QStringLiteral("abc.r2.cloudflarestorage.com"),
                     S3Credentials{TestServices::authMoto().accessKeyID, secret}, environment)
                .listBuckets();
        } catch (const CairnboxError &error) {
            errorTexts << error.text();
        }
    }
    // Called after the block, so anything logged while the store and the server fixture are
    // destroyed is captured as well.
    const QByteArray logged = capture.finish();
    QVERIFY(logged.contains("capturing"));
    QVERIFY(!logged.contains(secret.toUtf8()));
    // Makes sure that both failures happened; with an empty list the loop below would check
    // nothing.
    QCOMPARE(errorTexts.size(), 2);
    for (const QString &text : std::as_const(errorTexts))
        QVERIFY(!text.contains(secret));
    // Searches the test's own folder and the default data folder with their subfolders, so a copy
    // written beside the account file is found too.
    for (const QString &folder : {m_dir->path(), qEnvironmentVariable("XDG_DATA_HOME")}) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
}

// A core application is enough: it gives waitFor its event loop and needs no display.
QTEST_GUILESS_MAIN(TstAccountStore)
#include "tst_accountstore.moc"
