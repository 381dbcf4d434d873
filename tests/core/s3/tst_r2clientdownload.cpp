/*
 * Follows R2Client::download from the reply to the finished file: the bytes, the name and mode the
 * file gets, and what is left after an error, a retry or a cancel. Around each test, init makes a
 * new destination folder and cleanup checks that the private temporary folder is empty. Everything
 * lives below m_temp, which initTestCase sets as TMPDIR, so that step has to come first. Moto
 * serves real objects, the fault server serves broken or odd replies, and ScratchMount gives small
 * or read-only file systems.
 */
#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/localfiles.h"
#include "core/s3/privatetempfolder.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/scratchmount.h"
#include "support/testfiles.h"
#include "support/testservices.h"

#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Downloads into local files: against moto for the bytes, against the fault server for retries,
// cut connections and cancellation. After every test the private temporary folder is empty.
class TstR2ClientDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init and cleanup around each test, and for a data-driven test around each row,
    // so rows never share a destination folder.
    void init();
    void cleanup();

    void downloadCreatesTheFoldersAndIsIdentical();
    void missingObjectLeavesNothing();
    void takenNameKeepsBoth();
    void replacePolicyReplaces();
    void parentThatIsAFileFailsCleanly();
    void fullDiskGivesTheSystemsReason();
    void smallTemporaryFolderLimitsNothing_data();
    void smallTemporaryFolderLimitsNothing();
    void refusedFolderGivesTheSystemsReason();
    void keysLandInsideTheChosenFolder();
    void destinationHoldingNulIsRefused_data();
    void destinationHoldingNulIsRefused();
    void interruptedDownloadIsRetried_data();
    void interruptedDownloadIsRetried();
    void cancelledDownloadLeavesNothing();
    void downloadIsWholeOnlyWhenEveryByteCame_data();
    void downloadIsWholeOnlyWhenEveryByteCame();

private:
    QStringList temporaryFiles() const;

    MotoFixture m_moto;
    QString m_bucket;
    QTemporaryDir m_temp; // TMPDIR of this test, so no other test's files are counted
    // Its folder lies inside m_temp. Members are destroyed in reverse order, so this one is
    // removed before the folder that holds it.
    std::unique_ptr<QTemporaryDir> m_root; // each test's destinations
};

namespace {

// Every file, folder and hidden item below the folder, as relative paths.
QStringList everythingBelow(const QString &folder)
{
    QStringList found;
    // Hidden and System are needed to see dot files and special entries such as broken links;
    // without them a leftover partial file could go unnoticed.
    QDirIterator walk(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        found.append(QDir(folder).relativeFilePath(walk.next()));
    // The iterator promises no order, so the result is sorted to compare with a fixed list.
    found.sort();
    return found;
}

FaultServer::Reply body(const QByteArray &data)
{
    return FaultServer::Reply::ok(data, "application/octet-stream");
}

} // namespace

void TstR2ClientDownload::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Set before any test downloads. The name is encoded as the file system expects it, so a path
    // with non-ASCII letters works too.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    m_bucket = TestServices::uniqueName(QStringLiteral("download"));
    m_moto.createBucket(m_bucket);
}

void TstR2ClientDownload::init()
{
    // QTemporaryDir replaces the XXXXXX with random characters. Assigning the new folder destroys
    // the previous one, which removes its files from disk.
    m_root = std::make_unique<QTemporaryDir>(m_temp.filePath(QStringLiteral("root-XXXXXX")));
    QVERIFY(m_root->isValid());
}

void TstR2ClientDownload::cleanup()
{
    // Runs after failed tests as well, and a failed comparison here marks the test as failed.
    QCOMPARE(temporaryFiles(), QStringList());
}

QStringList TstR2ClientDownload::temporaryFiles() const
{
    // Asks for the folder on each call and counts hidden files and folders too. A folder that does
    // not exist gives an empty list.
    return QDir(privateTempFolder())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TstR2ClientDownload::downloadCreatesTheFoldersAndIsIdentical()
{
    const QByteArray data = TestFiles::pattern(3 * 1024 * 1024 + 7, 1);
    m_moto.putObject(m_bucket, QStringLiteral("docs/a b+#ü.bin"), data);
    // Neither "new" nor "deeper" exists yet, so the download has to create both levels.
    const QString destination = m_root->filePath(QStringLiteral("new/deeper/a b+#ü.bin"));
    QList<QPair<qint64, qint64>> reports;
    const QString result = m_moto.client()->download(
        m_bucket, QStringLiteral("docs/a b+#ü.bin"), destination,
        R2Client::ExistingFilePolicy::keepBoth, [&reports](qint64 done, qint64 total) {
            reports.append({done, total});
        });
    QCOMPARE(result, destination);
    QCOMPARE(TestFiles::read(destination), data);
    // The last report has to be complete, with the bytes done equal to the total; earlier reports
    // are not fixed by this test.
    QCOMPARE(reports.last(), qMakePair(qint64(data.size()), qint64(data.size())));
    // Not the private mode of the temporary file: what any new file of the user would get.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(destination).constData(), &info), 0);
    // The umask can only be read by setting it, which is why it was changed and put back above.
    // With a umask of 022 the expected mode is 0666 & ~022, which is 0644.
    QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
}

void TstR2ClientDownload::missingObjectLeavesNothing()
{
    const QString destination = m_root->filePath(QStringLiteral("missing.txt"));
    try {
        m_moto.client()->download(m_bucket, QStringLiteral("missing.txt"), destination,
                                  R2Client::ExistingFilePolicy::keepBoth);
        QFAIL("a missing object was downloaded");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::Service);
        QCOMPARE(e.code(), QStringLiteral("NoSuchKey"));
        QCOMPARE(e.httpStatus(), 404);
    }
    // Neither an empty file nor the body of the error reply may remain under any visible name.
    QVERIFY(QDir(m_root->path()).isEmpty());
}

void TstR2ClientDownload::takenNameKeepsBoth()
{
    m_moto.putObject(m_bucket, QStringLiteral("report.pdf"), "new");
    const QString destination =
        TestFiles::write(m_root->filePath(QStringLiteral("report.pdf")), "old");
    const QString result =
        m_moto.client()->download(m_bucket, QStringLiteral("report.pdf"), destination,
                                  R2Client::ExistingFilePolicy::keepBoth);
    // The number goes before the extension. The caller learns the real path only from the return
    // value, which here differs from the destination it passed.
    QCOMPARE(result, m_root->filePath(QStringLiteral("report 2.pdf")));
    QCOMPARE(TestFiles::read(result), QByteArray("new"));
    QCOMPARE(TestFiles::read(destination), QByteArray("old"));
}

void TstR2ClientDownload::replacePolicyReplaces()
{
    m_moto.putObject(m_bucket, QStringLiteral("preview.png"), "new");
    // The old content is longer than the new, so writing over it without cutting the file would
    // leave old bytes at the end.
    const QString destination =
        TestFiles::write(m_root->filePath(QStringLiteral("preview.png")), "old and longer");
    const QString result =
        m_moto.client()->download(m_bucket, QStringLiteral("preview.png"), destination,
                                  R2Client::ExistingFilePolicy::replace);
    QCOMPARE(result, destination);
    QCOMPARE(TestFiles::read(destination), QByteArray("new"));
    // There is just one file: the old one was not kept under a second name.
    QCOMPARE(QDir(m_root->path()).entryList(QDir::Files),
             QStringList{QStringLiteral("preview.png")});
    // A preview copy is the user's alone, whatever the old file's mode was.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(destination).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void TstR2ClientDownload::parentThatIsAFileFailsCleanly()
{
    m_moto.putObject(m_bucket, QStringLiteral("inner.bin"), "data");
    const QString blocker = TestFiles::write(m_root->filePath(QStringLiteral("file.txt")), "keep");
    // The path needs a folder where a plain file already stands. The download must fail without
    // removing or replacing that file to make room.
    QVERIFY_THROWS_EXCEPTION(FileError,
                             m_moto.client()->download(m_bucket, QStringLiteral("inner.bin"),
                                                       blocker + QStringLiteral("/inner.bin"),
                                                       R2Client::ExistingFilePolicy::keepBoth));
    QCOMPARE(TestFiles::read(blocker), QByteArray("keep"));
}

void TstR2ClientDownload::fullDiskGivesTheSystemsReason()
{
    // Qt says "Unknown error" for a short write; the system knows the disk is full.
    const ScratchMount disk(256 * 1024, ScratchMount::Access::ReadWrite);
    // Mounting may not be possible where the tests run; the test is then skipped with the reason
    // and not counted as failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.failure()));
    FaultServer server;
    // The body of 1 MiB cannot fit into the mount of 256 KiB. As a fallback it is served to any
    // number of requests.
    server.setFallback(body(TestFiles::pattern(1024 * 1024)));
    const QString destination = disk.path() + QStringLiteral("/large.bin");
    try {
        faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"), destination,
                                      R2Client::ExistingFilePolicy::keepBoth);
        QFAIL("a download into a full disk succeeded");
    } catch (const FileError &e) {
        QCOMPARE(e.text(),
                 QStringLiteral("The downloaded file couldn’t be saved: No space left on device"));
    }
    // The partly written file has to be gone too, hidden or not, or the disk would stay full.
    QCOMPARE(everythingBelow(disk.path()), QStringList());
}

void TstR2ClientDownload::smallTemporaryFolderLimitsNothing_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::newRow("completed") << QStringLiteral("completed");
    QTest::newRow("cancelled") << QStringLiteral("cancelled");
    QTest::newRow("failed") << QStringLiteral("failed");
}

void TstR2ClientDownload::smallTemporaryFolderLimitsNothing()
{
    // The body is written in the destination's folder, never in a small temporary folder, and
    // nothing is left in either after a cancel or a failure.
    QFETCH(QString, outcome);
    // The temporary folder holds 2 MiB and the object has 3 MiB, so a body written there could not
    // fit.
    const ScratchMount temp(2 * 1024 * 1024, ScratchMount::Access::ReadWrite);
    if (!temp.isMounted())
        QSKIP(qPrintable(temp.failure()));
    const QByteArray data = TestFiles::pattern(3 * 1024 * 1024, 4);
    // That is 2.5 MiB: more than the temporary folder holds, less than the object. Cancel and
    // failure therefore come after a body kept there would already have run out of space.
    const qint64 cut = 5 * 1024 * 1024 / 2;
    FaultServer server;
    // Set as the fallback, the cut reply meets each retry as well, so the download finally fails
    // with a NetworkError.
    if (outcome == QLatin1String("failed"))
        server.setFallback(FaultServer::Reply::dropMidBody(200, data, cut));
    else
        server.setFallback(body(data));
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // Puts TMPDIR back on each way out, including a failed check, which returns early. Since it is
    // declared after the mount, it runs before the mount is taken down.
    const auto restoreTemp = qScopeGuard([&previousTemp] { qputenv("TMPDIR", previousTemp); });
    std::stop_source stop;
    // Passed in all three cases but acts only in the cancelled one, once at least 2.5 MiB are
    // written.
    const auto cancelLate = [&](qint64 written, qint64) {
        if (outcome == QLatin1String("cancelled") && written >= cut)
            stop.request_stop();
    };
    const QString destination = m_root->filePath(QStringLiteral("large.bin"));
    // Kept as a lambda so that the plain call and both exception checks run the same download.
    const auto download = [&] {
        faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"), destination,
                                      R2Client::ExistingFilePolicy::keepBoth, cancelLate,
                                      stop.get_token());
    };
    if (outcome == QLatin1String("completed")) {
        download();
        QCOMPARE(TestFiles::read(destination), data);
        QCOMPARE(everythingBelow(m_root->path()), QStringList{QStringLiteral("large.bin")});
    } else {
        if (outcome == QLatin1String("cancelled"))
            QVERIFY_THROWS_EXCEPTION(CancelledError, download());
        else
            QVERIFY_THROWS_EXCEPTION(NetworkError, download());
        QCOMPARE(everythingBelow(m_root->path()), QStringList());
    }
    // Folders count here as well, so even an empty folder left in the temporary mount fails the
    // test.
    QCOMPARE(everythingBelow(temp.path()), QStringList());
}

void TstR2ClientDownload::refusedFolderGivesTheSystemsReason()
{
    // Root may write anywhere, but not on a read-only file system.
    const ScratchMount readOnly(64 * 1024, ScratchMount::Access::ReadOnly);
    if (!readOnly.isMounted())
        QSKIP(qPrintable(readOnly.failure()));
    FaultServer server;
    server.setFallback(body("data"));
    try {
        faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"),
                                      readOnly.path() + QStringLiteral("/new/deeper/x.bin"),
                                      R2Client::ExistingFilePolicy::keepBoth);
        QFAIL("a folder was created on a read-only file system");
    } catch (const FileError &e) {
        // Two levels were missing, and the message names the upper one, "new", because creating it
        // is what failed.
        QCOMPARE(e.text(),
                 QStringLiteral("The folder “new” couldn’t be created: Read-only file system."));
    }
}

void TstR2ClientDownload::keysLandInsideTheChosenFolder()
{
    // The caller places every key with LocalFiles; a key with no place is not downloaded.
    const QString folder = m_root->filePath(QStringLiteral("chosen"));
    // Dot pieces are dropped and not resolved: a/./b/../c becomes a/b/c, where resolving would
    // give a/c. In the same way ../../x loses its leading pieces and stays inside as x. A lone
    // slash leaves no name at all, so it has no destination.
    const QList<QPair<QString, std::optional<QString>>> keys = {
        {QStringLiteral("../../x"), folder + QStringLiteral("/x")},
        {QStringLiteral("a/./b/../c"), folder + QStringLiteral("/a/b/c")},
        {QStringLiteral("/"), std::nullopt},
    };
    const auto client = m_moto.client();
    for (const auto &[key, expected] : keys) {
        // Each object's content is its own key, so the file shows which object landed there.
        m_moto.putObject(m_bucket, key, key.toUtf8());
        const std::optional<QString> destination = LocalFiles::destination(folder, key);
        QCOMPARE(destination, expected);
        if (destination) {
            QCOMPARE(client->download(m_bucket, key, *destination,
                                      R2Client::ExistingFilePolicy::keepBoth),
                     *destination);
            QCOMPARE(TestFiles::read(*destination), key.toUtf8());
        }
    }
    // Only the chosen folder may exist in the root; a key that climbed out one level would add an
    // entry beside it.
    QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("chosen")});
}

void TstR2ClientDownload::destinationHoldingNulIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<R2Client::ExistingFilePolicy>("policy");
    // A string of length one that holds the NUL character, not an empty string.
    const QString nul(QChar(0));
    // System calls end a path at the first NUL, so this name would reach them as plain "a".
    QTest::newRow("cut to another name") << QStringLiteral("a") + nul + QStringLiteral("b")
                                         << R2Client::ExistingFilePolicy::keepBoth;
    // Here nothing is left after the slash, so the path would mean the folder itself, and the
    // policy is to replace what is there.
    QTest::newRow("cut to the folder itself") << nul << R2Client::ExistingFilePolicy::replace;
}

void TstR2ClientDownload::destinationHoldingNulIsRefused()
{
    QFETCH(QString, name);
    QFETCH(R2Client::ExistingFilePolicy, policy);
    FaultServer server;
    server.setFallback(body("data"));
    const QString folder = m_root->filePath(QStringLiteral("chosen"));
    // The folder has to exist beforehand, or the test could not tell whether it was replaced.
    QVERIFY(QDir().mkpath(folder));
    try {
        faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"),
                                      folder + QLatin1Char('/') + name, policy);
        QFAIL("a destination holding NUL was used");
    } catch (const FileError &e) {
        QCOMPARE(e.text(), QStringLiteral("\u201C") + name +
                               QStringLiteral("\u201D can't be saved as a file name."));
    }
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QDir(folder).isEmpty());
    // The name is refused before anything is sent, so no bytes are fetched for a file that cannot
    // be placed.
    QVERIFY(server.requests().isEmpty());
}

void TstR2ClientDownload::interruptedDownloadIsRetried_data()
{
    const QByteArray data = TestFiles::pattern(200000, 2);
    QTest::addColumn<FaultServer::Reply>("first");
    QTest::addColumn<QByteArray>("data");
    // The first row fails with a status before any object data, the second after part of the body
    // has arrived. Both have to end in the same whole file.
    QTest::newRow("503 then 200")
        << FaultServer::Reply::status(
               503, "<Error><Code>SlowDown</Code><Message>Reduce your rate</Message></Error>")
        << data;
    QTest::newRow("dropped mid-body") << FaultServer::Reply::dropMidBody(200, data, 70000) << data;
}

void TstR2ClientDownload::interruptedDownloadIsRetried()
{
    QFETCH(FaultServer::Reply, first);
    QFETCH(QByteArray, data);
    FaultServer server;
    server.enqueue(first);
    // The second reply serves the whole object from the start; the queue holds nothing for a third
    // request.
    server.enqueue(body(data));
    const QString destination = m_root->filePath(QStringLiteral("retried.bin"));
    QList<qint64> done;
    faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"), destination,
                                  R2Client::ExistingFilePolicy::keepBoth,
                                  [&done](qint64 written, qint64) { done.append(written); });
    QCOMPARE(server.requests().size(), 2);
    // Equal bytes show that the start of the broken attempt was not kept in front of the second
    // one.
    QCOMPARE(TestFiles::read(destination), data);
    // The second attempt reports from 0 again.
    const auto firstProgress =
        std::find_if(done.cbegin(), done.cend(), [](qint64 d) { return d > 0; });
    QVERIFY(firstProgress != done.cend());
    // Looks for a 0 after the first positive count. With the dropped body the counts may climb
    // towards 70000, fall back to 0 and then end at 200000.
    QVERIFY(std::find(firstProgress, done.cend(), 0) != done.cend());
    QCOMPARE(done.last(), data.size());
}

void TstR2ClientDownload::cancelledDownloadLeavesNothing()
{
    FaultServer server;
    // The connection would drop after 100000 bytes, which alone would lead to a retry. The cancel
    // has to win over that.
    server.enqueue(FaultServer::Reply::dropMidBody(200, TestFiles::pattern(200000), 100000));
    std::stop_source stop;
    const QString destination = m_root->filePath(QStringLiteral("cancelled.bin"));
    QVERIFY_THROWS_EXCEPTION(CancelledError,
                             faultClient(server)->download(
                                 QStringLiteral("b"), QStringLiteral("k"), destination,
                                 R2Client::ExistingFilePolicy::keepBoth,
                                 [&stop](qint64 written, qint64) {
                                     // Waits for real bytes, since a report of 0 can come before
                                     // any data has been written.
                                     if (written > 0)
                                         stop.request_stop();
                                 },
                                 stop.get_token()));
    QVERIFY(!QFile::exists(destination));
    // One request only: a cancelled download is not tried again.
    QCOMPARE(server.requests().size(), 1);
}

void TstR2ClientDownload::downloadIsWholeOnlyWhenEveryByteCame_data()
{
    // 8 MiB are 8388608 bytes, the number that the ranges and the error text below use.
    const QByteArray data = TestFiles::pattern(8 * 1024 * 1024, 5);
    QTest::addColumn<FaultServer::Reply>("reply");
    QTest::addColumn<std::optional<qint64>>("listedSize");
    QTest::addColumn<bool>("whole");
    // Without a length, the end of the connection looks like the end of the body.
    QTest::newRow("no length, cut short")
        << FaultServer::Reply::endingAtClose(data.left(1024 * 1024))
        << std::optional<qint64>(data.size()) << false;
    QTest::newRow("no length, every byte")
        << FaultServer::Reply::endingAtClose(data) << std::optional<qint64>(data.size()) << true;
    // A part that was never asked for, with its own length right: the range says how long the
    // object is.
    FaultServer::Reply part = body(data.left(1024 * 1024));
    // The reply holds 1 MiB, bytes 0 to 1048575, and says after the slash that the object has
    // 8388608. No listed size is given in this row, so that total is the only sign that bytes are
    // missing.
    part.statusCode = 206;
    part.headers.append(
        qMakePair(QByteArray("Content-Range"), QByteArray("bytes 0-1048575/8388608")));
    QTest::newRow("a part of it") << part << std::optional<qint64>() << false;
    // The range 0-8388607 covers all 8388608 bytes, so status 206 alone is no reason to refuse.
    // The listed size of 5 is wrong on purpose and must not count against the range.
    FaultServer::Reply everyPart = body(data);
    everyPart.statusCode = 206;
    everyPart.headers.append(
        qMakePair(QByteArray("Content-Range"), QByteArray("bytes 0-8388607/8388608")));
    QTest::newRow("a part that is all of it") << everyPart << std::optional<qint64>(5) << true;
    // The reply's own length outranks a listing that may be older than the object.
    QTest::newRow("a length, listed size older") << body(data) << std::optional<qint64>(5) << true;
}

void TstR2ClientDownload::downloadIsWholeOnlyWhenEveryByteCame()
{
    QFETCH(FaultServer::Reply, reply);
    QFETCH(std::optional<qint64>, listedSize);
    QFETCH(bool, whole);
    FaultServer server;
    // A fallback, so each retry gets the same reply and a short one stays short.
    server.setFallback(reply);
    const QString destination = m_root->filePath(QStringLiteral("big.bin"));
    // Passes no progress callback and an empty stop token, only to reach the last argument, the
    // listed size.
    const auto download = [&] {
        return faultClient(server)->download(QStringLiteral("b"), QStringLiteral("big.bin"),
                                             destination, R2Client::ExistingFilePolicy::keepBoth,
                                             {}, {}, listedSize);
    };
    if (whole) {
        QCOMPARE(download(), destination);
        QCOMPARE(TestFiles::read(destination).size(), 8 * 1024 * 1024);
        return;
    }
    // The error arrives only after the first try and three repeats, each of which got the same
    // short reply.
    try {
        download();
        QFAIL("a download cut short was placed");
    } catch (const NetworkError &e) {
        // Both failing rows deliver 1 MiB of 8 MiB, so one text fits both, though the expected
        // number comes from the listed size in one and from the range in the other.
        QCOMPARE(e.text(), QStringLiteral("The file “big.bin” wasn’t downloaded whole: 1048576 "
                                          "bytes arrived where 8388608 were expected."));
    }
    // Repeated like a lost connection, and nothing is placed under any name.
    QCOMPARE(server.requests().size(), 4);
    QCOMPARE(everythingBelow(m_root->path()), QStringList());
}

// Runs the slots under a QCoreApplication, with an event loop but without a GUI.
QTEST_GUILESS_MAIN(TstR2ClientDownload)
#include "tst_r2clientdownload.moc"
