/*
 * Exercises AppModel through its public calls: starting from stored files, listing and deleting
 * buckets, selecting, favorites, transfers and sheet ids. Slots that need accounts in the model
 * from the start point S3 at a server, connect the accounts, and build the model last, so that it
 * finds them in storage. MotoFixture serves where buckets must really exist; FaultServer serves
 * where the order, delay, failure or number of replies matters. Calls change part of the state at
 * once and the rest when a reply arrives, so plain checks right after a call pin the immediate
 * part and QTRY macros wait for the rest. The home folder is shared by the slots and cleared
 * between them, while each model gets its own sleeper.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "core/accounts/keychainstore.h"
#include "core/error.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/oddfile.h"
#include "support/testservices.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Order is kept, so a comparison with a QStringList checks the sequence as well as the members. An
// account absent from the map yields an empty list through value(), which looks the same as a
// cached empty one; use contains() to tell them apart.
QStringList namesOf(const QList<Bucket> &buckets)
{
    QStringList names;
    for (const Bucket &bucket : buckets)
        names.append(bucket.name);
    return names;
}

// A delay keeps a listing in flight while the test makes further calls or looks at the loading
// state. Without it the reply could arrive before those checks mean anything.
FaultServer::Reply bucketsReply(const QStringList &names, int delayMs = 0)
{
    FaultServer::Reply reply = FaultServer::Reply::ok(S3Replies::bucketList(names));
    reply.delayMs = delayMs;
    return reply;
}

// The message text matters: bucketListFailuresShowTheirText() looks for "Access Denied" in the
// error the model keeps.
FaultServer::Reply deniedReply()
{
    return FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("Access Denied")));
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row.
class TstAppModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void startsFromTheAccountFile_data();
    void startsFromTheAccountFile();
    void startsWhenItsFilesAreNoPlainFiles_data();
    void startsWhenItsFilesAreNoPlainFiles();
    void transferLimitFromTheUserDefault_data();
    void transferLimitFromTheUserDefault();
    void everySelectionAssignmentRepointsTheBrowser();
    void bucketListsLoadOncePerAccountUnlessForced();
    void bucketListFailuresShowTheirText();
    void deletesABucketAndReloadsTheList();
    void failedDeletionRaisesTheAlert();
    void removingAnAccountDropsWhatBelongsToIt();
    void opensFavorites();
    void togglesFavorites();
    void newAccountGetsItsFirstBucketSelected();
    void completedUploadsRefreshTheBrowserOnce();
    void sheetIdentities_data();
    void sheetIdentities();

private:
    // Accounts, settings and odd files that the model should see at start must be in place before
    // this is called.
    std::unique_ptr<AppModel> makeModel();

    std::unique_ptr<UiTestHome> m_home;
    // Belongs to the model made last. Tests move its clock by hand instead of waiting in real
    // time.
    std::shared_ptr<ManualSleeper> m_sleeper;
};

void TstAppModel::initTestCase()
{
    // Made once and kept until the test object goes, because init() and the slots that write files
    // by path rely on it.
    m_home = std::make_unique<UiTestHome>();
}

// Qt Test calls this before each data row too, not just before each slot, so the file written by
// the "broken" row cannot leak into a later one.
void TstAppModel::init()
{
    m_home->clear();
    // Slots with a FaultServer point S3 at a local object that dies with the slot. Setting moto
    // again here keeps the next slot from talking to a server that is gone.
    TestAccounts::pointS3At(TestServices::moto());
}

// A new sleeper per model means that time advanced for one model has no effect on the next.
// Calling this twice in a slot would leave m_sleeper tied to the second model alone.
std::unique_ptr<AppModel> TstAppModel::makeModel()
{
    m_sleeper = std::make_shared<ManualSleeper>();
    return std::make_unique<AppModel>(m_sleeper);
}

void TstAppModel::startsFromTheAccountFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("accounts");
    // The first column is an instruction rather than plain content: empty means no file is
    // written, "connect" means a real account is connected, and other bytes are written as they
    // stand. The last row is JSON cut off in the middle of an object.
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("valid") << QByteArray("connect") << 1;
    QTest::newRow("broken") << QByteArray("[{\"id\": ") << 0;
}

void TstAppModel::startsFromTheAccountFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, accounts);
    std::optional<Account> connected;
    if (file == "connect") {
        connected = TestAccounts::connect(QStringLiteral("Work"));
    } else if (!file.isEmpty()) {
        // QFile::open() creates a file but not its parent folders, so the data folder has to exist
        // first.
        QDir().mkpath(m_home->dataFolder());
        // The QFile is local to this branch, so its destructor flushes and closes the file before
        // the model is built and reads it.
        QFile broken(AccountStore::storagePath());
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(file);
    }

    const std::unique_ptr<AppModel> model = makeModel();
    QCOMPARE(model->accounts()->accounts().size(), accounts);
    if (connected)
        QCOMPARE(model->account(connected->id), connected);
    // An unknown id gives no account at all, not a default-constructed one.
    QCOMPARE(model->account(QUuid::createUuid()), std::nullopt);
    // Nothing is listed, selected or shown at start.
    QVERIFY(model->bucketsByAccount().isEmpty());
    QVERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(model->selection(), std::nullopt);
    QCOMPARE(model->sheet(), std::nullopt);
    QCOMPARE(model->alertMessage(), std::nullopt);
    QCOMPARE(model->helpTopic(), HelpTopic::GettingStarted);
    QCOMPARE(model->browser()->bucket(), std::nullopt);
    // The unreadable file must survive the start byte for byte. A model that saved its empty
    // account list at this point would wipe out data that could still be repaired by hand.
    if (!file.isEmpty() && file != "connect") {
        QFile broken(AccountStore::storagePath());
        QVERIFY(broken.open(QIODevice::ReadOnly));
        QCOMPARE(broken.readAll(), file);
    }
}

void TstAppModel::startsWhenItsFilesAreNoPlainFiles_data()
{
    QTest::addColumn<OddFile::Kind>("kind");
    // Reading a zero device never reaches an end, and opening a FIFO for reading normally blocks
    // until a writer appears. A start that treated either as a plain file would hang or keep
    // reading.
    QTest::newRow("links to a zero device") << OddFile::Kind::LinkToZeroDevice;
    QTest::newRow("FIFOs") << OddFile::Kind::Fifo;
}

void TstAppModel::startsWhenItsFilesAreNoPlainFiles()
{
    QFETCH(OddFile::Kind, kind);
    // QSettings is asked for its own path, so the test replaces the very file the settings use.
    // The temporary is gone by the end of the statement, before the odd file takes that place.
    const QString conf =
        QSettings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox")).fileName();
    QDir().mkpath(m_home->dataFolder());
    QDir().mkpath(QFileInfo(conf).path());
    const QStringList paths{AccountStore::storagePath(), FavoritesStore::storagePath(), conf};
    // The next test's clearing goes through QSettings.
    const auto removal = qScopeGuard([&] {
        // This also runs when a check or QSKIP returns early from the slot.
        for (const QString &path : paths)
            QFile::remove(path);
    });
    // Declared after the scope guard and therefore destroyed before it: the odd files go first,
    // then whatever is left at the paths is removed.
    std::vector<std::unique_ptr<OddFile>> files;
    for (const QString &path : paths) {
        files.push_back(std::make_unique<OddFile>(kind, path));
        // Some systems may not allow such a file to be made. That skips the row rather than
        // failing it, since the model has not been tried yet.
        if (!files.back()->isMade())
            QSKIP(qPrintable(files.back()->failure()));
    }

    const std::unique_ptr<AppModel> model = makeModel();
    QVERIFY(model->accounts()->accounts().isEmpty());
    QVERIFY(model->favorites()->favorites().isEmpty());
    // A settings file that is no plain file counts like an absent setting, so the built-in limit
    // applies.
    QCOMPARE(model->transfers()->maxConcurrent(), TransferManager::kDefaultMaxConcurrent);
    for (const auto &file : files)
        QVERIFY(!file->releasedAReader());
}

void TstAppModel::transferLimitFromTheUserDefault_data()
{
    // Values are stored as strings, the form a hand-edited settings file would give. An invalid
    // QVariant stands for a key that is not there.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("limit");
    QTest::newRow("absent") << QVariant() << 4;
    // Numbers below 1 are raised to 1, so 0 and -3 both give 1. They do not fall back to the
    // default of 4, which is kept for absent values and text not accepted as a number.
    QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 1;
    QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << 1;
    QTest::newRow("no upper bound") << QVariant(QStringLiteral("25")) << 25;
    QTest::newRow("explicit sign") << QVariant(QStringLiteral("+6")) << 6;
    QTest::newRow("text") << QVariant(QStringLiteral("four")) << 4;
    QTest::newRow("fraction") << QVariant(QStringLiteral("4.5")) << 4;
    // Trimming the text would give 7 here and in the next row. The expected 4 shows that
    // surrounding white space makes the value invalid.
    QTest::newRow("padded") << QVariant(QStringLiteral(" 7")) << 4;
    QTest::newRow("final line break") << QVariant(QStringLiteral("7\n")) << 4;
    // One more than the largest 32-bit int, 2147483647. It is treated as invalid and gives 4,
    // neither wrapping to a negative number nor being cut to the maximum.
    QTest::newRow("too large") << QVariant(QStringLiteral("2147483648")) << 4;
}

void TstAppModel::transferLimitFromTheUserDefault()
{
    QFETCH(QVariant, stored);
    QFETCH(int, limit);
    QSettings settings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox"));
    if (stored.isValid())
        settings.setValue(QString::fromLatin1(AppModel::kMaxConcurrentTransfersKey), stored);
    // Writes the value out before the model is built, so it is found even by code that reads the
    // file itself and not through QSettings.
    settings.sync();
    QCOMPARE(makeModel()->transfers()->maxConcurrent(), limit);
}

void TstAppModel::everySelectionAssignmentRepointsTheBrowser()
{
    MotoFixture moto;
    const QString bucket = TestServices::uniqueName(QStringLiteral("select"));
    moto.createBucket(bucket);
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();
    // The browser is one object that gets repointed, not replaced, so this pointer stays good
    // across the selection changes below for as long as the model lives.
    BrowserModel *browser = model->browser();
    QSignalSpy selectionChanges(model.get(), &AppModel::selectionChanged);

    const BucketSelection selection{account.id, bucket};
    model->setSelection(selection);
    QCOMPARE(selectionChanges.size(), 1);
    // Bucket and account are set inside setSelection() itself; the listing is the part that
    // finishes later, hence the wait below.
    QCOMPARE(browser->bucket(), bucket);
    QCOMPARE(browser->account(), account);
    QTRY_VERIFY(!browser->isLoading());
    // Gives the reopening something to undo: a prefix, an entry in the back history and a search
    // text. Each of the three is checked after the second assignment.
    browser->navigate(QStringLiteral("deeper/"));
    browser->setSearchText(QStringLiteral("filter"));
    QTRY_VERIFY(!browser->isLoading());

    // The same value again: no notification, but the bucket reopens at its root and lists.
    model->setSelection(selection);
    QCOMPARE(selectionChanges.size(), 1);
    QCOMPARE(browser->prefix(), QString());
    QVERIFY(!browser->canGoBack());
    QCOMPARE(browser->searchText(), QString());
    QVERIFY(browser->isLoading());
    QTRY_VERIFY(!browser->isLoading());

    // No selection closes the browser; its history stays for the next open to clear.
    browser->navigate(QStringLiteral("deeper/"));
    model->setSelection(std::nullopt);
    QCOMPARE(browser->bucket(), std::nullopt);
    // The reopened bucket stood at its root, so the navigation to "deeper/" pushed one empty
    // prefix. Closing leaves exactly that entry in place.
    QCOMPARE(browser->backStack(), QStringList{QStringLiteral("")});

    // A selection naming no connected account closes it too.
    model->setSelection(selection);
    QVERIFY(browser->bucket().has_value());
    // The bucket name is real but the account id is random. The account lookup decides, and the
    // browser ends with neither a bucket nor an account.
    model->setSelection(BucketSelection{QUuid::createUuid(), bucket});
    QCOMPARE(browser->bucket(), std::nullopt);
    QCOMPARE(browser->account(), std::nullopt);
}

void TstAppModel::bucketListsLoadOncePerAccountUnlessForced()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    // The 300 ms leave time for the three calls below to be made while this listing is still
    // running.
    server.enqueue(bucketsReply({QStringLiteral("b1"), QStringLiteral("b2")}, 300));
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();

    model->loadBuckets(account, false);
    QVERIFY(model->loadingBuckets().contains(account.id));
    // A running listing is never doubled; a forced call made meanwhile lists once more after it,
    // so a bucket created during the first listing shows.
    model->loadBuckets(account, false);
    // Queued before the forced calls, because the follow-up listing starts by itself once the
    // first reply is in.
    server.enqueue(
        bucketsReply({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("new")}));
    model->loadBuckets(account, true);
    model->loadBuckets(account, true);
    // The account has to stay in the loading set between the first listing and its follow-up. If
    // it dropped out in between, this wait could end early and the next check would see b1 and b2
    // without "new".
    QTRY_VERIFY(!model->loadingBuckets().contains(account.id));
    QCOMPARE(namesOf(model->bucketsByAccount().value(account.id)),
             (QStringList{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("new")}));
    // Four calls, two requests: the first call lists, the unforced one is dropped, and the two
    // forced ones share a single follow-up.
    QCOMPARE(server.requests().size(), 2);

    // Cached: only force lists again.
    model->loadBuckets(account, false);
    // No wait is needed, since a listing that starts puts its account into the set before
    // loadBuckets() returns, as the first call showed.
    QVERIFY(model->loadingBuckets().isEmpty());
    server.enqueue(bucketsReply({}));
    model->loadBuckets(account, true);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(server.requests().size(), 3);
    // An empty list is cached as well.
    QVERIFY(model->bucketsByAccount().contains(account.id));
    QVERIFY(model->bucketsByAccount().value(account.id).isEmpty());
    model->loadBuckets(account, false);
    QVERIFY(model->loadingBuckets().isEmpty());
}

void TstAppModel::bucketListFailuresShowTheirText()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    // Queued replies are handed out in order: the first listing succeeds and the reload is
    // refused.
    server.enqueue(bucketsReply({QStringLiteral("kept")}));
    server.enqueue(deniedReply());
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const Account orphan = TestAccounts::connect(QStringLiteral("Orphan"));
    // The account stays in the account file while its secret is gone, so the model knows it but
    // cannot sign requests for it.
    KeychainStore::deleteSecret(orphan.accessKeyID);
    const std::unique_ptr<AppModel> model = makeModel();
    model->loadBuckets(account, false);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());

    // A failed reload keeps the old list beside its error text.
    model->loadBuckets(account, true);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QVERIFY2(model->bucketErrors().value(account.id).contains(QStringLiteral("Access Denied")),
             qPrintable(model->bucketErrors().value(account.id)));
    QCOMPARE(namesOf(model->bucketsByAccount().value(account.id)),
             QStringList{QStringLiteral("kept")});

    // The next listing clears the text as it starts.
    server.enqueue(bucketsReply({QStringLiteral("kept"), QStringLiteral("new")}, 200));
    model->loadBuckets(account, true);
    // Checked before the delayed reply can arrive, so it is the start of the listing and not its
    // success that removes the text.
    QVERIFY(!model->bucketErrors().contains(account.id));
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(namesOf(model->bucketsByAccount().value(account.id)),
             (QStringList{QStringLiteral("kept"), QStringLiteral("new")}));

    // No secret, no client: the keyring's text, and nothing was sent.
    model->loadBuckets(orphan, false);
    QTRY_VERIFY(!model->loadingBuckets().contains(orphan.id));
    QVERIFY(model->bucketErrors().value(orphan.id).startsWith(QStringLiteral("Keychain error: ")));
    // The three requests are the first account's success, refusal and second success. The orphan's
    // attempt added none.
    QCOMPARE(server.requests().size(), 3);
}

void TstAppModel::deletesABucketAndReloadsTheList()
{
    MotoFixture moto;
    const QString doomed = TestServices::uniqueName(QStringLiteral("doomed"));
    const QString kept = TestServices::uniqueName(QStringLiteral("kept"));
    moto.createBucket(doomed);
    moto.createBucket(kept);
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();
    model->setSelection(BucketSelection{account.id, doomed});
    // Created after the selection is set, so it counts just the changes caused by the deletion.
    QSignalSpy loading(model.get(), &AppModel::loadingBucketsChanged);

    model->deleteBucket(Bucket{doomed, std::nullopt}, account);
    QTRY_COMPARE(model->selection(), std::nullopt);
    QCOMPARE(model->browser()->bucket(), std::nullopt);
    // The account's list was reloaded.
    QTRY_COMPARE(loading.size(), 2);
    QVERIFY(model->loadingBuckets().isEmpty());
    const QStringList listed = namesOf(model->bucketsByAccount().value(account.id));
    QVERIFY(!listed.contains(doomed));
    QVERIFY(listed.contains(kept));
    QCOMPARE(model->alertMessage(), std::nullopt);

    // Deleting a bucket that is not selected keeps the selection.
    model->setSelection(BucketSelection{account.id, kept});
    const QString other = TestServices::uniqueName(QStringLiteral("other"));
    moto.createBucket(other);
    model->deleteBucket(Bucket{other, std::nullopt}, account);
    QTRY_VERIFY(!namesOf(model->bucketsByAccount().value(account.id)).contains(other) &&
                model->loadingBuckets().isEmpty());
    QCOMPARE(model->selection(), (BucketSelection{account.id, kept}));
}

void TstAppModel::failedDeletionRaisesTheAlert()
{
    MotoFixture moto;
    const QString full = TestServices::uniqueName(QStringLiteral("full"));
    moto.createBucket(full);
    // S3 refuses to delete a bucket that still holds an object, which makes the server itself
    // produce the failure.
    moto.putObject(full, QStringLiteral("keep.txt"), "data");
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();
    model->setSelection(BucketSelection{account.id, full});
    QSignalSpy loading(model.get(), &AppModel::loadingBucketsChanged);

    model->deleteBucket(Bucket{full, std::nullopt}, account);
    QTRY_VERIFY(model->alertMessage().has_value());
    const QString prefix =
        QStringLiteral("Could not delete \u201C") + full + QStringLiteral("\u201D: ");
    QVERIFY2(model->alertMessage()->startsWith(prefix), qPrintable(*model->alertMessage()));
    // The server's reason must follow the prefix; a bare prefix would pass the check above.
    QVERIFY(model->alertMessage()->size() > prefix.size());
    // Nothing was reloaded and the selection stands.
    QCOMPARE(loading.size(), 0);
    QCOMPARE(model->selection(), (BucketSelection{account.id, full}));
}

void TstAppModel::removingAnAccountDropsWhatBelongsToIt()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    // A fallback answers however many requests come, in whatever order, so the two parallel
    // listings need no queue.
    server.setFallback(bucketsReply({QStringLiteral("b")}));
    const Account first = TestAccounts::connect(QStringLiteral("First"));
    const Account second = TestAccounts::connect(QStringLiteral("Second"));
    const std::unique_ptr<AppModel> model = makeModel();
    model->loadBuckets(first, false);
    model->loadBuckets(second, false);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    // Both accounts have a favorite for a bucket of the same name. A cleanup that matched by
    // bucket name and not by account id would remove both and fail the count below.
    model->favorites()->add(first.id, QStringLiteral("b"), QString(), QStringLiteral("b"));
    model->favorites()->add(second.id, QStringLiteral("b"), QString(), QStringLiteral("b"));
    model->setSelection(BucketSelection{first.id, QStringLiteral("b")});

    // Another account's removal leaves the selection alone.
    model->removeAccount(second);
    QCOMPARE(model->selection(), (BucketSelection{first.id, QStringLiteral("b")}));
    QVERIFY(!model->bucketsByAccount().contains(second.id));
    QCOMPARE(model->favorites()->favorites().size(), 1);

    model->removeAccount(first);
    QCOMPARE(model->selection(), std::nullopt);
    QCOMPARE(model->browser()->bucket(), std::nullopt);
    QVERIFY(model->bucketsByAccount().isEmpty());
    QVERIFY(model->favorites()->favorites().isEmpty());
    QVERIFY(model->accounts()->accounts().isEmpty());
    // Removal reaches the keychain as well: loading the secret of a removed account has to throw.
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError,
                             KeychainStore::loadSecret(first.accessKeyID));
}

void TstAppModel::opensFavorites()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();
    BrowserModel *browser = model->browser();
    // Favorites keep the order in which they were added, so index 0 below is the folder and index
    // 1 the root.
    model->favorites()->add(account.id, QStringLiteral("photos"), QStringLiteral("2024/trips/"),
                            QStringLiteral("trips"));
    model->favorites()->add(account.id, QStringLiteral("photos"), QString(),
                            QStringLiteral("photos"));
    const Favorite folder = model->favorites()->favorites().at(0);
    const Favorite root = model->favorites()->favorites().at(1);

    // A folder of a bucket not selected: the bucket's root first, then the folder.
    model->openFavorite(folder);
    QCOMPARE(model->selection(), (BucketSelection{account.id, QStringLiteral("photos")}));
    QCOMPARE(browser->prefix(), QStringLiteral("2024/trips/"));
    // Selecting the bucket opens its root, and moving on to the folder pushes that root. One step
    // back from the favorite therefore leads to the top of the bucket.
    QCOMPARE(browser->backStack(), QStringList{QStringLiteral("")});
    QTRY_VERIFY(!browser->isLoading());

    // The place already shown: nothing changes and nothing is listed.
    QSignalSpy loads(browser, &BrowserModel::isLoadingChanged);
    // The spy was set up after the earlier load had ended, so a single needless listing would show
    // in its count.
    model->openFavorite(folder);
    QCOMPARE(loads.size(), 0);
    QCOMPARE(browser->backStack(), QStringList{QStringLiteral("")});

    // The bucket's root from inside it: a navigation, with the folder on the back history.
    model->openFavorite(root);
    QCOMPARE(browser->prefix(), QString());
    QCOMPARE(browser->backStack(),
             (QStringList{QStringLiteral(""), QStringLiteral("2024/trips/")}));
    QTRY_VERIFY(!browser->isLoading());

    // A favorite whose account is gone raises the alert and changes nothing else.
    Favorite orphan = folder;
    // Changes a copy; the favorite in the store keeps its account.
    orphan.accountID = QUuid::createUuid();
    model->openFavorite(orphan);
    QCOMPARE(model->alertMessage(),
             QStringLiteral("The account this favorite belongs to is no longer connected."));
    QCOMPARE(model->selection(), (BucketSelection{account.id, QStringLiteral("photos")}));
    QCOMPARE(browser->prefix(), QString());
}

void TstAppModel::togglesFavorites()
{
    const std::unique_ptr<AppModel> model = makeModel();
    // No account with this id is connected. Toggling works on the stored favorites alone and does
    // not look the account up.
    const QUuid account = QUuid::createUuid();
    FavoritesStore *favorites = model->favorites();

    model->toggleFavorite(account, QStringLiteral("b"), QString(), QStringLiteral("b"));
    QCOMPARE(favorites->favorites().size(), 1);
    // A favorite is matched by account, bucket and prefix. The display name differs here and the
    // entry is still found and removed, not added a second time.
    model->toggleFavorite(account, QStringLiteral("b"), QString(), QStringLiteral("other name"));
    QVERIFY(favorites->favorites().isEmpty());

    // An existing favorite toggled twice comes back at the end with a new id.
    favorites->add(account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    favorites->add(account, QStringLiteral("c"), QString(), QStringLiteral("c"));
    const QUuid oldID = favorites->favorites().first().id;
    // Starting from a, c: the first toggle removes a and leaves c, the second appends a fresh a,
    // giving c, a.
    model->toggleFavorite(account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    model->toggleFavorite(account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    QCOMPARE(favorites->favorites().size(), 2);
    QCOMPARE(favorites->favorites().last().bucket, QStringLiteral("a"));
    QVERIFY(favorites->favorites().last().id != oldID);
}

void TstAppModel::newAccountGetsItsFirstBucketSelected()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.enqueue(deniedReply());
    server.enqueue(bucketsReply({QStringLiteral("first"), QStringLiteral("second")}));
    // Once both queued replies are used up, this one answers the object listing that the browser
    // starts when "first" gets selected.
    server.setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    const std::unique_ptr<AppModel> model = makeModel();
    const Account account = TestAccounts::make(QStringLiteral("New"));
    // The account goes into the store before accountAdded() is called. A selection naming an
    // account the store does not hold would leave the browser closed.
    model->accounts()->add(account, QStringLiteral("test-secret"));

    // The first listing fails: the selection waits for a later successful one.
    model->accountAdded(account);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(model->selection(), std::nullopt);
    // An ordinary reload is enough to trigger the selection: the request made by accountAdded()
    // outlives the failed listing until one succeeds.
    model->loadBuckets(account, true);
    QTRY_COMPARE(model->selection(), (BucketSelection{account.id, QStringLiteral("first")}));
    QCOMPARE(model->browser()->bucket(), QStringLiteral("first"));
    QTRY_VERIFY(model->loadingBuckets().isEmpty());

    // With a bucket selected by the time the list arrives, nothing changes, and the
    // selection is not armed any more afterwards.
    const Account another = TestAccounts::make(QStringLiteral("Another"));
    model->accounts()->add(another, QStringLiteral("test-secret"));
    server.enqueue(bucketsReply({QStringLiteral("theirs")}));
    model->accountAdded(another);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(model->selection(), (BucketSelection{account.id, QStringLiteral("first")}));
    // With nothing selected, a leftover request to pick the first bucket would now choose "theirs"
    // on the next listing. The selection staying empty shows that the earlier list used it up.
    model->setSelection(std::nullopt);
    server.enqueue(bucketsReply({QStringLiteral("theirs")}));
    model->loadBuckets(another, true);
    QTRY_VERIFY(model->loadingBuckets().isEmpty());
    QCOMPARE(model->selection(), std::nullopt);
}

void TstAppModel::completedUploadsRefreshTheBrowserOnce()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.setFallback(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("a.txt")}, {}, false)));
    const Account account = TestAccounts::connect(QStringLiteral("Work"));
    const std::unique_ptr<AppModel> model = makeModel();
    model->setSelection(BucketSelection{account.id, QStringLiteral("bucket")});
    QTRY_VERIFY(!model->browser()->isLoading());
    // The baseline: one request for the listing that the selection caused.
    QCOMPARE(server.requests().size(), 1);

    TransferManager *transfers = model->transfers();
    // Returning without an exception completes a transfer, and throwing fails it. No data is
    // moved, so the transfers themselves add nothing to the server's request count.
    const auto succeed = [](std::stop_token, const TransferManager::Progress &) {
    };
    const auto fail = [](std::stop_token, const TransferManager::Progress &) {
        throw FileError(QStringLiteral("gone"));
    };
    // The pointers are kept so that the fourth transfer's final state can still be read after it
    // has left the active ones.
    const QList<std::shared_ptr<Transfer>> started{
        transfers->enqueue(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("bucket/a"),
                           1, succeed),
        transfers->enqueue(Transfer::Kind::Upload, QStringLiteral("b"), QStringLiteral("bucket/b"),
                           1, succeed),
        transfers->enqueue(Transfer::Kind::Download, QStringLiteral("c"),
                           QStringLiteral("bucket/c"), 1, succeed),
        transfers->enqueue(Transfer::Kind::Upload, QStringLiteral("d"), QStringLiteral("bucket/d"),
                           1, fail),
    };
    // The clock must not move before the last transfer has ended, because the 0.6 s count from
    // that moment.
    QTRY_VERIFY(transfers->activeTransfers().isEmpty());
    QCOMPARE(started.at(3)->state().phase, TransferState::Phase::Failed);

    // One reload for the two uploads, 0.6 s after the last completion; none for the rest.
    m_sleeper->advance(599ms);
    QVERIFY(!model->browser()->isLoading());
    m_sleeper->advance(1ms);
    QVERIFY(model->browser()->isLoading());
    QTRY_VERIFY(!model->browser()->isLoading());
    // A second, late reload would need both the sleeper's time and a real turn of the event loop,
    // so the test grants both. The total of 2 is the first listing plus one reload.
    m_sleeper->advance(5000ms);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 2);
}

void TstAppModel::sheetIdentities_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    Account account = TestAccounts::make(QStringLiteral("Work"));
    // A fixed id lets the expected texts be written out in full.
    account.id = QUuid(QStringLiteral("{0f8b0c52-6c0e-4a4b-9d8e-31a2b5c6d7e8}"));
    // QUuid::toString() gives lower case with braces by default, while the sheet ids carry upper
    // case without them.
    const QString upper = QStringLiteral("0F8B0C52-6C0E-4A4B-9D8E-31A2B5C6D7E8");
    const BrowserItem item = BrowserItem::folder(QStringLiteral("photos/2024/"));
    QTest::newRow("connect new") << AppSheet::connectAccount(std::nullopt).id() << "account-new";
    QTest::newRow("edit") << AppSheet::connectAccount(account).id()
                          << QStringLiteral("account-") + upper;
    QTest::newRow("new bucket") << AppSheet::newBucket(account).id()
                                << QStringLiteral("newBucket-") + upper;
    // Item sheets are identified by the full path with its trailing slash, so folders of the same
    // name in different places get different ids.
    QTest::newRow("rename") << AppSheet::renameItem(item).id() << "rename-photos/2024/";
    QTest::newRow("info") << AppSheet::objectInfo(item).id() << "info-photos/2024/";
    // The id is built from the bucket's name, with no trace of the account passed in.
    QTest::newRow("bucket info")
        << AppSheet::bucketInfo(account, Bucket{QStringLiteral("media"), {}}).id()
        << QStringLiteral("bucketInfo-media");
    QTest::newRow("new folder") << AppSheet::newFolder().id() << "newFolder";
}

void TstAppModel::sheetIdentities()
{
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(id, expected);
}

// Creates a QCoreApplication, which gives the event loop that the waits and signals need without a
// window system. The moc include has to follow because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TstAppModel)
#include "tst_appmodel.moc"
