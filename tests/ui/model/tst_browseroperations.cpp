/*
 * Drives the browser's commands on a bucket: folder creation, deletion, renaming, upload,
 * download, preview, links and file panels. Tests of what is stored run against one moto server
 * shared by the class, each in a bucket of its own name, and read the result back with a separate
 * client. Tests of order, batches and failures queue replies on a fault server and examine the
 * requests it logged. A queued reply goes to the next request, so a queue must match the order in
 * which a command sends. Work on the network goes on after a command returns, hence the waits.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/keychainstore.h"
#include "core/accounts/secretstore.h"
#include "core/s3/privatetempfolder.h"
#include "core/s3/r2client.h"
#include "core/s3/s3object.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"
#include "ui/model/appsettings.h"
#include "ui/model/browsermodel.h"
#include "ui/model/filedrop.h"
#include "ui/support/browserharness.h"
#include "ui/support/immediatefilepanels.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCopied = "<CopyObjectResult><ETag>&quot;c&quot;</ETag></CopyObjectResult>";

// One complete page, so a listing takes a single request. Files get size 1, the ETag "e" and no
// date; an empty list gives an empty folder.
FaultServer::Reply listing(const QStringList &files, const QStringList &folders = {})
{
    QList<S3Object> objects;
    for (const QString &key : files)
        objects.append({key, 1, std::nullopt, u"e"_s});
    return FaultServer::Reply::ok(S3Replies::objectPage(objects, folders, false));
}

// A refusal that reaches the user as "AccessDenied: Access Denied".
FaultServer::Reply denied()
{
    return FaultServer::Reply::status(403, S3Replies::error(u"AccessDenied"_s, u"Access Denied"_s));
}

// The keys of every multi-object delete sent, in the order sent.
QStringList deletedKeys(const QList<FaultServer::Request> &requests)
{
    QStringList keys;
    for (const FaultServer::Request &request : requests) {
        if (request.method != "POST" || !request.target.contains("?delete"))
            continue;
        // Splitting at "<" turns "<Key>a/x</Key>" into "Key>a/x" and "/Key>". The first alone
        // starts with "Key>", and dropping those 4 characters leaves the key. Entities are not
        // decoded, so a key with "&" would come out escaped.
        for (const QByteArray &piece : request.body.split('<'))
            if (piece.startsWith("Key>"))
                keys.append(QString::fromUtf8(piece.mid(4)));
    }
    return keys;
}

// A keyring read that waits until the test lets it answer, as a slow or locked keyring does.
class HeldKeyring
{
public:
    // Gives the real keyring store with just its load replaced. The lambda holds the shared state
    // itself, so a read still running stays valid after this object is gone.
    SecretStore store()
    {
        SecretStore secrets = SecretStore::keychain();
        secrets.load = [shared = m_shared](const QString &accessKeyID) {
            std::unique_lock lock(shared->mutex);
            // The predicate covers a release that came before the wait as well as a wakeup without
            // one. released is never set back, so later reads pass straight through.
            shared->changed.wait(lock, [&] { return shared->released; });
            return KeychainStore::loadSecret(accessKeyID);
        };
        return secrets;
    }
    void release()
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->released = true;
        m_shared->changed.notify_all();
    }
    // Frees a waiting read when a test returns early on a failed check; without it that thread
    // would wait for ever.
    ~HeldKeyring() { release(); }

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace

// The browser's operations on a bucket: against moto for what they store, move and delete, and
// against the fault server for their requests and failures.
class TstBrowserOperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void createsFoldersAndDeletesEverythingBelow();
    void deletesInBatchesAndStopsAtAPartialFailure();
    void deletesKeysItemByItemInTheItemsOrder();
    void commandsGetTheirClientAsTheListingDoes_data();
    void commandsGetTheirClientAsTheListingDoes();
    void renamesFilesAndFolders();
    void failedRenameIsShownAfterTheReload();
    void uploadsRegularFilesOnce();
    void multipartThresholdComesFromTheSetting_data();
    void multipartThresholdComesFromTheSetting();
    void downloadsNeverOverwrite();
    void previewCopiesAreReusedForAnETag();
    void linksReachTheClipboard_data();
    void linksReachTheClipboard();
    void panelsAndDrops();
    void requestsUseTheEditedAccount();

private:
    QStringList motoKeys(const QString &bucket);

    // The harness is declared last and so destroyed first, while the server and the home it uses
    // still exist.
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<MotoFixture> m_moto;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstBrowserOperations::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
    // Started once for the class. What one test stores is still there for the next, hence the
    // unique bucket names.
    m_moto = std::make_unique<MotoFixture>();
}

void TstBrowserOperations::init()
{
    m_home->clear();
}

void TstBrowserOperations::cleanup()
{
    m_rig.reset();
}

// Asks moto directly, so the answer doesn't depend on what the browser shows. The empty prefix
// lists the whole bucket, in key order.
QStringList TstBrowserOperations::motoKeys(const QString &bucket)
{
    QStringList keys;
    const auto client = m_moto->client();
    for (const S3Object &object : client->listEverything(bucket, {}, R2Client::kMaxKeysPerPage))
        keys.append(object.key);
    return keys;
}

void TstBrowserOperations::createsFoldersAndDeletesEverythingBelow()
{
    const QString bucket = TestServices::uniqueName(u"ops"_s);
    m_moto->createBucket(bucket);
    // a/ has no marker object of its own while a/b/ and 2024/ do, so the test meets both sorts of
    // folder.
    m_moto->putObjects(bucket,
                       {u"a/x.txt"_s, u"a/b/"_s, u"a/b/y.txt"_s, u"keep.txt"_s, u"2024/"_s});
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    m_rig->open(bucket);

    m_rig->browser()->navigate(u"2024/"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // Takes a bare name and puts it below the shown prefix: "photos" becomes 2024/photos/.
    m_rig->browser()->createFolder(u"photos"_s);
    // One item, the new folder: the marker 2024/ of the shown folder is not listed as its own
    // content.
    QTRY_COMPARE(m_rig->browser()->items().size(), 1);
    QCOMPARE(m_rig->browser()->items().first().key, u"2024/photos/"_s);
    QVERIFY(motoKeys(bucket).contains(u"2024/photos/"_s));

    m_rig->browser()->goBack();
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    m_rig->browser()->setSelection({u"a/"_s});
    m_rig->browser()->deleteItems(m_rig->browser()->selectedItems());
    // The selection is emptied when the deletion has worked, and the list reloads, so both are
    // awaited.
    QTRY_VERIFY(m_rig->browser()->selection().isEmpty());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(motoKeys(bucket), (QStringList{u"2024/"_s, u"2024/photos/"_s, u"keep.txt"_s}));
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);
}

void TstBrowserOperations::deletesInBatchesAndStopsAtAPartialFailure()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    // Serves requests for which nothing is queued, such as a reload that should not come.
    m_rig->server().setFallback(listing({}));
    m_rig->server().enqueue(listing({u"a"_s}));
    m_rig->open(u"bucket"_s);

    QList<BrowserItem> items;
    for (int i = 0; i < 2500; ++i)
        items.append(BrowserItem::file({u"k%1"_s.arg(i), 1, {}, {}}));
    const int before = int(m_rig->server().requests().size());
    // 2500 keys make batches of 1000, 1000 and 500. The first reply reports no failure, the second
    // reports two, and no third is queued.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::deleteResult({})));
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::deleteResult({u"k1001"_s, u"k1002"_s})));
    m_rig->browser()->setSelection({u"a"_s});
    m_rig->browser()->deleteItems(items);
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    // Counts the failures but names just the first.
    QCOMPARE(*m_rig->browser()->errorMessage(),
             u"2 objects could not be deleted: “k1001”: Access Denied"_s);
    // The third batch is never sent; nothing reloads and the selection stays.
    QTest::qWait(200);
    const QList<FaultServer::Request> requests = m_rig->server().requests().mid(before);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].body.count("<Key>"), 1000);
    QCOMPARE(requests[1].body.count("<Key>"), 1000);
    // Keys k0 to k999 filled the first batch, so k1000 falls into the second.
    QVERIFY(requests[1].body.contains("<Key>k1000</Key>"));
    QCOMPARE(m_rig->browser()->selection(), QSet<QString>{u"a"_s});
}

void TstBrowserOperations::deletesKeysItemByItemInTheItemsOrder()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    FaultServer &server = m_rig->server();
    server.setFallback(listing({}));
    server.enqueue(listing({u"z.txt"_s}, {u"a/"_s}));
    m_rig->open(u"bucket"_s);

    // The folder's contents are listed first, then a single delete carries all four keys.
    server.enqueue(listing({u"a/x.txt"_s, u"a/b/y.txt"_s}));
    server.enqueue(FaultServer::Reply::ok(S3Replies::deleteResult({})));
    m_rig->browser()->deleteItems(
        {BrowserItem::folder(u"a/"_s), BrowserItem::file({u"z.txt"_s, 1, {}, {}})});
    // Waits for the delete itself; the listing that precedes it adds no key to this list.
    QTRY_VERIFY(!deletedKeys(server.requests()).isEmpty());
    // The folder's keys below it, then its own, then the next item's: a batch that fails leaves
    // the items after it whole.
    QCOMPARE(deletedKeys(server.requests()),
             (QStringList{u"a/x.txt"_s, u"a/b/y.txt"_s, u"a/"_s, u"z.txt"_s}));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);
}

void TstBrowserOperations::commandsGetTheirClientAsTheListingDoes_data()
{
    QTest::addColumn<QString>("command");
    // What the bucket holds afterwards, having started with a.txt alone.
    QTest::addColumn<QStringList>("keysAfter");
    QTest::newRow("new folder") << u"folder"_s << QStringList{u"a.txt"_s, u"new/"_s};
    QTest::newRow("delete") << u"delete"_s << QStringList{};
    QTest::newRow("rename") << u"rename"_s << QStringList{u"b.txt"_s};
}

void TstBrowserOperations::commandsGetTheirClientAsTheListingDoes()
{
    QFETCH(QString, command);
    QFETCH(QStringList, keysAfter);
    const QString bucket = TestServices::uniqueName(u"secret"_s);
    m_moto->createBucket(bucket);
    m_moto->putObject(bucket, u"a.txt"_s, "a");
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    // Gives the row's command, once against the held keyring and once without a secret.
    const auto give = [&] {
        const BrowserItem file = BrowserItem::file({u"a.txt"_s, 1, {}, {}});
        if (command == u"folder")
            m_rig->browser()->createFolder(u"new"_s);
        else if (command == u"delete")
            m_rig->browser()->deleteItems({file});
        else
            m_rig->browser()->rename(file, u"b.txt"_s);
    };

    // Given while the keyring is still being read: the command waits for the secret.
    HeldKeyring keyring;
    // Puts in a store whose reads hang until release, so the open below can't get its secret yet.
    m_rig->restartStore(keyring.store());
    m_rig->browser()->open(m_rig->account(), bucket);
    give();
    // Nothing has failed so far: a command that has no client yet must wait and not report an
    // error.
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);
    keyring.release();
    QTRY_COMPARE(motoKeys(bucket), keysAfter);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);

    // Without a secret: the keyring's own text, and nothing changes.
    KeychainStore::deleteSecret(m_rig->account().accessKeyID);
    m_rig->restartStore();
    // Put back, since the delete and rename rows took it away. In the rename row b.txt is there as
    // well, but the missing secret has to be reported and not the taken name.
    m_moto->putObject(bucket, u"a.txt"_s, "a");
    const QStringList before = motoKeys(bucket);
    m_rig->open(bucket);
    give();
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    QCOMPARE(*m_rig->browser()->errorMessage(),
             u"Keychain error: The specified item could not be found in the keychain."_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(motoKeys(bucket), before);
}

void TstBrowserOperations::renamesFilesAndFolders()
{
    const QString bucket = TestServices::uniqueName(u"rename"_s);
    m_moto->createBucket(bucket);
    m_moto->putObject(bucket, u"docs/a.txt"_s, "file a");
    m_moto->putObjects(bucket, {u"docs/taken.txt"_s, u"photos/"_s, u"photos/a.jpg"_s,
                                u"photos/2024/b.jpg"_s, u"photos/old/"_s});
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    m_rig->open(bucket);

    // A file nested in the tree keeps its own folder.
    m_rig->browser()->rename(BrowserItem::file({u"docs/a.txt"_s, 6, {}, {}}), u"b.txt"_s);
    // S3 has no rename: the object is copied to the new key and the old one is then removed, so
    // the two are awaited separately.
    QTRY_VERIFY(motoKeys(bucket).contains(u"docs/b.txt"_s));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QTRY_VERIFY(!motoKeys(bucket).contains(u"docs/a.txt"_s));
    QCOMPARE(m_moto->getObject(bucket, u"docs/b.txt"_s), QByteArray("file a"));
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);

    // A taken name changes nothing, and the message outlasts the reload.
    m_rig->browser()->rename(BrowserItem::file({u"docs/b.txt"_s, 6, {}, {}}), u"taken.txt"_s);
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(*m_rig->browser()->errorMessage(),
             u"An item named “taken.txt” already exists here. Choose a different name."_s);
    QVERIFY(motoKeys(bucket).contains(u"docs/b.txt"_s));

    m_rig->browser()->rename(BrowserItem::folder(u"photos/"_s), u"pics"_s);
    // Here "photos/" is a marker object, which is renamed like the keys below it.
    QTRY_VERIFY(!motoKeys(bucket).contains(u"photos/"_s));
    QTRY_COMPARE(m_rig->browser()->errorMessage(), std::nullopt);
    // Each key keeps its tail: photos/2024/b.jpg becomes pics/2024/b.jpg, and the empty folder's
    // marker photos/old/ moves too. Digits sort before letters, which puts 2024/ ahead of a.jpg.
    QCOMPARE(motoKeys(bucket),
             (QStringList{u"docs/b.txt"_s, u"docs/taken.txt"_s, u"pics/"_s, u"pics/2024/b.jpg"_s,
                          u"pics/a.jpg"_s, u"pics/old/"_s}));
}

void TstBrowserOperations::failedRenameIsShownAfterTheReload()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    FaultServer &server = m_rig->server();
    // Serves the reload after the rename, which shows photos/ as before.
    server.setFallback(listing({}, {u"photos/"_s}));
    m_rig->open(u"bucket"_s);

    const int before = int(server.requests().size());
    server.enqueue(listing({}));                     // the new name is free
    server.enqueue(FaultServer::Reply::status(404)); // and has no marker
    // The two objects to be copied. One copy succeeds and the other is refused, so the finished
    // copy has to be taken back by the delete whose reply is queued last. That is what lets the
    // message say that nothing was changed.
    server.enqueue(listing({u"photos/a"_s, u"photos/b"_s}));
    server.enqueue(FaultServer::Reply::status(404)); // nor has the old name
    server.enqueue(FaultServer::Reply::ok(kCopied));
    server.enqueue(denied());
    server.enqueue(FaultServer::Reply::ok(S3Replies::deleteResult({})));
    m_rig->browser()->rename(BrowserItem::folder(u"photos/"_s), u"pics"_s);
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    QCOMPARE(*m_rig->browser()->errorMessage(),
             u"Rename failed and nothing was changed: AccessDenied: Access Denied"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // The reload itself worked, so the failure stands in errorMessage and not in listingError.
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
    QCOMPARE(m_rig->browser()->items().size(), 1);
    // A rename always reloads, after which its message is set.
    QCOMPARE(server.requests().mid(before).last().method, QByteArray("GET"));
}

void TstBrowserOperations::uploadsRegularFilesOnce()
{
    const QString bucket = TestServices::uniqueName(u"upload"_s);
    m_moto->createBucket(bucket);
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    m_rig->open(bucket);
    m_rig->browser()->navigate(u"docs/"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());

    QTemporaryDir local;
    const QString photos = local.filePath(u"Photos"_s);
    TestFiles::write(photos + u"/a.jpg"_s, "jpeg");
    // Hidden files are uploaded too; the leading dot makes no difference.
    TestFiles::write(photos + u"/.DS_Store"_s, "hidden");
    TestFiles::write(photos + u"/sub/b.png"_s, "png");
    // Holds no file, so it yields no transfer and no key.
    QVERIFY(QDir().mkpath(photos + u"/empty"_s));
    QVERIFY(QFile::link(photos + u"/a.jpg"_s, photos + u"/link.jpg"_s));
    // Opening a FIFO for reading normally blocks until a writer comes, so an upload that took it
    // for a file would hang.
    QCOMPARE(mkfifo(QFile::encodeName(photos + u"/pipe"_s).constData(), 0600), 0);
    QCOMPARE(mkfifo(QFile::encodeName(local.filePath(u"top-pipe"_s)).constData(), 0600), 0);
    TestFiles::write(local.filePath(u"report.pdf"_s), "%PDF-1.4");
    TestFiles::write(local.filePath(u"other/report.pdf"_s), "another");

    // A folder given with its "/", a FIFO and a missing path at the top level, and a second
    // file of the same name.
    m_rig->browser()->upload({photos + u"/"_s, local.filePath(u"top-pipe"_s),
                              local.filePath(u"gone"_s), local.filePath(u"report.pdf"_s),
                              local.filePath(u"other/report.pdf"_s)});
    // The transfers are read without a wait, so upload must have queued them before it returned.
    QStringList details;
    for (const auto &transfer : m_rig->transfers()->transfers())
        details.append(transfer->detail());
    // Three from Photos, namely a.jpg, .DS_Store and sub/b.png, and the first report.pdf. The
    // link, both FIFOs, the empty folder, the missing path and the second report.pdf add none.
    QCOMPARE(details.size(), 4);
    QVERIFY(details.contains(bucket + u"/docs/Photos/a.jpg"_s));
    QVERIFY(details.contains(bucket + u"/docs/Photos/.DS_Store"_s));
    QVERIFY(details.contains(bucket + u"/docs/Photos/sub/b.png"_s));
    QCOMPARE(details.last(), bucket + u"/docs/report.pdf"_s);
    QCOMPARE(m_rig->transfers()->transfers().last()->name(), u"report.pdf"_s);
    QVERIFY(m_rig->browser()->errorMessage().has_value());
    QVERIFY2(m_rig->browser()->errorMessage()->contains(u"docs/report.pdf"_s),
             qPrintable(*m_rig->browser()->errorMessage()));

    QCOMPARE(m_rig->finishTransfers(), QStringList());
    QCOMPARE(motoKeys(bucket), (QStringList{u"docs/Photos/.DS_Store"_s, u"docs/Photos/a.jpg"_s,
                                            u"docs/Photos/sub/b.png"_s, u"docs/report.pdf"_s}));
    // The first entry of a key wins.
    QCOMPARE(m_moto->getObject(bucket, u"docs/report.pdf"_s), QByteArray("%PDF-1.4"));
    const auto client = m_moto->client();
    QCOMPARE(client->headObject(bucket, u"docs/report.pdf"_s).contentType, u"application/pdf"_s);

    // Without the secret nothing is queued: a store started after it went finds none.
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    KeychainStore::deleteSecret(m_rig->account().accessKeyID);
    m_rig->restartStore();
    m_rig->open(bucket);
    m_rig->browser()->upload({local.filePath(u"report.pdf"_s)});
    // Set before upload returns. A listing that lacks the secret reports it in listingError
    // instead, with a text of its own.
    QCOMPARE(m_rig->browser()->errorMessage(),
             u"Could not read credentials from the system keyring."_s);
    QVERIFY(m_rig->transfers()->transfers().isEmpty());
}

void TstBrowserOperations::multipartThresholdComesFromTheSetting_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inParts");
    // 0 MiB: everything with a byte in it goes up in parts.
    QTest::newRow("zero, three bytes") << u"0"_s << 3 << true;
    // An empty file has no bytes to make a part of, so it goes up in one request even at 0.
    QTest::newRow("zero, empty") << u"0"_s << 0 << false;
    // A null text, told apart from an empty one by isNull in the test, means that the setting is
    // not written at all.
    QTest::newRow("absent") << QString() << 3 << false;
    // Never the stored negative: the default.
    QTest::newRow("negative") << u"-5"_s << 3 << false;
}

void TstBrowserOperations::multipartThresholdComesFromTheSetting()
{
    QFETCH(QString, stored);
    QFETCH(int, size);
    QFETCH(bool, inParts);
    if (!stored.isNull())
        AppSettings::setString(u"multipartThresholdMB"_s, stored);
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    m_rig->server().setFallback(listing({}));
    m_rig->open(u"media"_s);

    QTemporaryDir local;
    TestFiles::write(local.filePath(u"a.txt"_s), QByteArray(size, 'x'));
    const int before = int(m_rig->server().requests().size());
    // A multipart upload makes three requests here: one to start it and get an upload ID, one for
    // the single part, and one to complete it.
    if (inParts) {
        m_rig->server().enqueue(
            FaultServer::Reply::ok("<InitiateMultipartUploadResult><UploadId>U</"
                                   "UploadId></InitiateMultipartUploadResult>"));
        FaultServer::Reply part = FaultServer::Reply::ok({});
        // S3 returns a part's ETag in a header, and the completing request has to list it.
        part.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"p1\"")));
        m_rig->server().enqueue(part);
        m_rig->server().enqueue(FaultServer::Reply::ok("<CompleteMultipartUploadResult/>"));
    } else {
        m_rig->server().enqueue(FaultServer::Reply::ok({}));
    }
    m_rig->browser()->upload({local.filePath(u"a.txt"_s)});
    QCOMPARE(m_rig->finishTransfers(), QStringList());
    // The first request after those of opening the bucket tells which way the upload took.
    const FaultServer::Request first = m_rig->server().requests().at(before);
    QCOMPARE(first.method == "POST" && first.target.endsWith("?uploads="), inParts);
    QCOMPARE(first.headers.value("content-type"), QByteArray("text/plain"));
}

void TstBrowserOperations::downloadsNeverOverwrite()
{
    const QString bucket = TestServices::uniqueName(u"download"_s);
    m_moto->createBucket(bucket);
    m_moto->putObject(bucket, u"a/b/c.txt"_s, "new c");
    m_moto->putObject(bucket, u"photos/2024/a.jpg"_s, "photo");
    m_moto->putObject(bucket, u"photos/empty/"_s);
    // U+0301 is a combining accent, which joins the "/" before it into one visible character. The
    // path must still be split at that slash.
    m_moto->putObject(bucket, u"photos/\u0301x"_s, "mark");
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Ops"_s);
    m_rig->open(bucket);

    QTemporaryDir local;
    // Takes the name in advance, so the download has to choose "c 2.txt".
    TestFiles::write(local.filePath(u"c.txt"_s), "old c");
    m_rig->browser()->download({BrowserItem::file({u"a/b/c.txt"_s, 5, {}, {}}),
                                BrowserItem::file({u"a/.."_s, 1, {}, {}}),
                                BrowserItem::folder(u"photos/"_s)},
                               local.path());
    // Reported at once, while the other two items go on.
    QCOMPARE(m_rig->browser()->errorMessage(), u"“..” can't be saved as a file name."_s);
    // c.txt and the two files below photos/. The folder has to be listed first, so its transfers
    // can appear later; the marker photos/empty/ gives none.
    QTRY_COMPARE(m_rig->transfers()->transfers().size(), 3);
    QCOMPARE(m_rig->finishTransfers(), QStringList());
    QCOMPARE(TestFiles::read(local.filePath(u"c.txt"_s)), QByteArray("old c"));
    QCOMPARE(TestFiles::read(local.filePath(u"c 2.txt"_s)), QByteArray("new c"));
    QCOMPARE(TestFiles::read(local.filePath(u"photos/2024/a.jpg"_s)), QByteArray("photo"));
    QCOMPARE(TestFiles::read(local.filePath(u"photos/\u0301x"_s)), QByteArray("mark"));
    QVERIFY(!QFileInfo::exists(local.filePath(u"photos/empty"_s)));
    // The transfer is named after the object, not after the file it was saved to.
    QCOMPARE(m_rig->transfers()->transfers().first()->name(), u"c.txt"_s);

    // Below the shown folder, paths start there.
    m_rig->browser()->navigate(u"photos/"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // From the root this file was saved as photos/2024/a.jpg; from photos/ it becomes 2024/a.jpg.
    m_rig->browser()->download({BrowserItem::folder(u"photos/2024/"_s)}, local.path());
    QTRY_COMPARE(m_rig->transfers()->transfers().size(), 4);
    QCOMPARE(m_rig->finishTransfers(), QStringList());
    QCOMPARE(TestFiles::read(local.filePath(u"2024/a.jpg"_s)), QByteArray("photo"));
}

void TstBrowserOperations::previewCopiesAreReusedForAnETag()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    m_rig->server().setFallback(listing({}));
    m_rig->open(u"media"_s);
    const QString cache = privateTempFolder() + u"/Cairnbox-QuickLook/media/"_s;
    // A copy left by an earlier run would be reused, and the request counted below would not come.
    QDir(cache).removeRecursively();

    const int before = int(m_rig->server().requests().size());
    const BrowserItem tagged = BrowserItem::file({u"deep/er/photo.jpg"_s, 5, {}, u"9b2c"_s});
    m_rig->server().enqueue(FaultServer::Reply::ok("image", "image/jpeg"));
    m_rig->browser()->quickLook(tagged);
    // One folder per ETag with the bare file name in it; the key's own folders are dropped.
    const QString copy = cache + u"9b2c/photo.jpg"_s;
    QTRY_COMPARE(m_rig->browser()->quickLookUrl(), QUrl::fromLocalFile(copy));
    QCOMPARE(TestFiles::read(copy), QByteArray("image"));
    struct stat status = {};
    QCOMPARE(stat(QFile::encodeName(copy).constData(), &status), 0);
    // The owner alone may read and write the copy. The mask leaves out the file type bits.
    QCOMPARE(status.st_mode & 0777, 0600u);
    m_rig->browser()->setQuickLookUrl(std::nullopt);
    m_rig->browser()->quickLook(tagged);
    // No wait: a copy already on disk is shown within the call, and the count below proves that
    // nothing was fetched again.
    QCOMPARE(m_rig->browser()->quickLookUrl(), QUrl::fromLocalFile(copy));
    QCOMPARE(m_rig->server().requests().size(), before + 1);

    // Without an ETag the copy may be stale: fetched every time, into "current".
    const BrowserItem untagged = BrowserItem::file({u"photo.jpg"_s, 5, {}, {}});
    m_rig->server().enqueue(FaultServer::Reply::ok("first", "image/jpeg"));
    m_rig->server().enqueue(FaultServer::Reply::ok("second", "image/jpeg"));
    m_rig->browser()->quickLook(untagged);
    // The second preview starts after the first one's request has arrived, so each gets the reply
    // meant for it.
    QTRY_COMPARE(m_rig->server().requests().size(), before + 2);
    m_rig->browser()->quickLook(untagged);
    // The second fetch must replace the first one's file; a reused copy would still read "first".
    QTRY_COMPARE(TestFiles::read(cache + u"current/photo.jpg"_s), QByteArray("second"));

    // A copy cut short is never shown, nor kept for its ETag: the listed size tells, and the
    // fetch is tried again (here refused).
    m_rig->browser()->setQuickLookUrl(std::nullopt);
    const int beforeCut = int(m_rig->server().requests().size());
    m_rig->server().enqueue(FaultServer::Reply::endingAtClose("short"));
    m_rig->server().enqueue(denied());
    // 8 bytes are listed and 5 arrive. The second attempt takes the queued refusal, which is what
    // ends up as the error.
    m_rig->browser()->quickLook(BrowserItem::file({u"cut.jpg"_s, 8, {}, u"c1"_s}));
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    QCOMPARE(m_rig->server().requests().size(), beforeCut + 2);
    QCOMPARE(m_rig->browser()->quickLookUrl(), std::nullopt);
    QVERIFY(!QFileInfo::exists(cache + u"c1/cut.jpg"_s));
    // Otherwise the next wait would pass on the old message.
    m_rig->browser()->clearErrorMessage();

    // A failed fetch shows in the bar; folders and ".." names preview nothing.
    m_rig->server().enqueue(denied());
    m_rig->browser()->quickLook(BrowserItem::file({u"other.jpg"_s, 5, {}, u"x"_s}));
    QTRY_VERIFY(m_rig->browser()->errorMessage().has_value());
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
    const int after = int(m_rig->server().requests().size());
    m_rig->browser()->quickLook(BrowserItem::folder(u"f/"_s));
    m_rig->browser()->quickLook(BrowserItem::file({u"a/.."_s, 5, {}, u"x"_s}));
    // Gives an unwanted request time to reach the server before the count.
    QTest::qWait(100);
    QCOMPARE(m_rig->server().requests().size(), after);
}

void TstBrowserOperations::linksReachTheClipboard_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("hour") << qint64(3600);
    QTest::newRow("day") << qint64(86400);
    QTest::newRow("week") << qint64(604800);
}

void TstBrowserOperations::linksReachTheClipboard()
{
    QFETCH(qint64, seconds);
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    m_rig->server().setFallback(listing({}));
    m_rig->open(u"media"_s);
    const int before = int(m_rig->server().requests().size());

    // Signing is done locally, so the link is on the clipboard when the call returns.
    QVERIFY(
        m_rig->browser()->copyPresignedUrl(BrowserItem::file({u"a b.txt"_s, 1, {}, {}}), seconds));
    QCOMPARE(m_rig->clipboard().copied.size(), 1);
    const QUrl link(m_rig->clipboard().copied.first());
    // path() decodes the link, so a space that the URL carries as %20 compares as a space.
    QVERIFY2(link.path().endsWith(u"/media/a b.txt"_s), qPrintable(link.toString()));
    QCOMPARE(QUrlQuery(link).queryItemValue(u"X-Amz-Expires"_s), QString::number(seconds));
    // A folder is no object to be fetched by a link: the call returns false and leaves the
    // clipboard alone.
    QVERIFY(!m_rig->browser()->copyPresignedUrl(BrowserItem::folder(u"f/"_s), seconds));
    QCOMPARE(m_rig->clipboard().copied.size(), 1);
    QCOMPARE(m_rig->server().requests().size(), before);
}

void TstBrowserOperations::panelsAndDrops()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    m_rig->server().setFallback(listing({}));

    // Without an open bucket neither panel is shown.
    m_rig->browser()->uploadPanel();
    m_rig->browser()->downloadPanel({});
    QVERIFY(m_rig->panels().asked.isEmpty());
    m_rig->open(u"media"_s);
    m_rig->browser()->navigate(u"docs/"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    m_rig->browser()->uploadPanel();
    QCOMPARE(m_rig->panels().asked.last().message,
             u"Choose files or folders to upload to media/docs/"_s);

    // The download folder starts in Downloads, also after "Reset" stored an empty text.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QList<BrowserItem> items{BrowserItem::file({u"a"_s, 1, {}, {}})};
    m_rig->browser()->downloadPanel(items);
    QCOMPARE(m_rig->panels().asked.last().startFolder, downloads);
    // An empty text is a stored value and not a missing one, so it needs a fallback to Downloads
    // of its own.
    AppSettings::setString(u"downloadFolder"_s, QString());
    m_rig->browser()->downloadPanel(items);
    QCOMPARE(m_rig->panels().asked.last().startFolder, downloads);
    AppSettings::setString(u"downloadFolder"_s, u"/srv/files"_s);
    m_rig->browser()->downloadPanel(items);
    QCOMPARE(m_rig->panels().asked.last().startFolder, u"/srv/files"_s);
    QVERIFY(m_rig->transfers()->transfers().isEmpty()); // every panel was cancelled

    // Drops: local files only.
    const QList<QUrl> local{QUrl::fromLocalFile(u"/tmp/a"_s), QUrl::fromLocalFile(u"/tmp/b c"_s)};
    QVERIFY(FileDrop::accepts(local));
    QCOMPARE(FileDrop::localPaths(local), (QStringList{u"/tmp/a"_s, u"/tmp/b c"_s}));
    QVERIFY(!FileDrop::accepts({}));
    QVERIFY(!FileDrop::accepts({QUrl(u"https://example.com/a"_s)}));
    // Has the file scheme but names a host. QUrl::isLocalFile goes by the scheme alone, so that
    // test would not be enough to refuse it.
    QVERIFY(!FileDrop::accepts({QUrl(u"file://server/share/a"_s)}));
    // One remote URL spoils the whole drop; the local paths are not picked out of it.
    QVERIFY(FileDrop::localPaths(local + QList<QUrl>{QUrl(u"https://example.com/a"_s)}).isEmpty());
}

void TstBrowserOperations::requestsUseTheEditedAccount()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Ops"_s);
    m_rig->server().setFallback(listing({}));
    m_rig->open(u"media"_s);

    // The test passes the change to the account store and not to the browser, whose next load must
    // nevertheless use it.
    Account edited = m_rig->account();
    edited.accessKeyID = TestServices::uniqueName(u"edited-key"_s);
    m_rig->accounts()->update(edited, u"new-secret"_s);
    m_rig->browser()->load();
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    const QByteArray authorization =
        m_rig->server().requests().last().headers.value("authorization");
    // In the header the key ID is followed by a slash; matching the slash too rules out a longer
    // ID that merely begins the same.
    QVERIFY2(authorization.contains("Credential=" + edited.accessKeyID.toUtf8() + "/"),
             authorization.constData());

    // Back and forward do nothing while no bucket is open.
    m_rig->browser()->navigate(u"docs/"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    m_rig->browser()->close();
    QVERIFY(!m_rig->browser()->canGoBack());
    m_rig->browser()->goBack();
    QCOMPARE(m_rig->browser()->bucket(), std::nullopt);
    QCOMPARE(m_rig->browser()->prefix(), QString());
    // Still the entry from leaving the root for docs/: the refused step took nothing off the
    // stack.
    QCOMPARE(m_rig->browser()->backStack(), QStringList{QString()});
}

QTEST_GUILESS_MAIN(TstBrowserOperations)
#include "tst_browseroperations.moc"
