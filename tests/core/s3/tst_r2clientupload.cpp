/*
 * Runs R2Client's uploads against two kinds of server and checks both what is stored and what is
 * sent. The moto tests share one bucket, made before the first of them, and afterwards ask it for
 * the object and for multipart uploads still open. The fault server tests queue replies or set a
 * rule, run one upload and then read the recorded requests. The check for open uploads names just
 * the bucket, so an upload left open by one test also fails later ones. Where a test has a _data
 * slot, Qt Test runs the test once per row of it.
 */
#include "core/error.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Uploads in one request and in parts: against moto for what is stored, against the fault server
// for the requests and the replies moto does not give on cue.
class TstR2ClientUpload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void partSizeFitsTheFileInTenThousandParts_data();
    void partSizeFitsTheFileInTenThousandParts();
    void fileTooLargeForTenThousandPartsGoesUpInLargerParts();

    void thresholdDecidesTheMethod_data();
    void thresholdDecidesTheMethod();
    void partsGoUpInOrderAndReadBackIdentical();
    void fileThatShrinksFailsAndAborts();
    void fileThatChangesWhileItUploadsIsNeverStored_data();
    void fileThatChangesWhileItUploadsIsNeverStored();
    void topThatIsNoLongerWhatTheWalkFoundIsRefused_data();
    void topThatIsNoLongerWhatTheWalkFoundIsRefused();
    void cancelledUploadIsAborted();

    void requestsOfAnUploadInParts();
    void partETagCannotAddPartsToTheCompletion();
    void partWithoutETagFailsAndAborts_data();
    void partWithoutETagFailsAndAborts();
    void createWithoutUploadIdIsNotAborted();
    void emptyFileAboveANegativeThresholdCompletesWithNoParts();
    void retriedUploadReportsFromZeroAgain();
    void missingFileSendsNothing();
    void fileThatIsNotRegularGivesTheSystemsReason_data();
    void fileThatIsNotRegularGivesTheSystemsReason();
    void refusalBeforeTheBodyIsReportedAsTheServerSaidIt();

private:
    // Writes data under the shared temporary folder and gives back the path to upload. What one
    // test writes stays there until the test object goes, so names that must be absent or newly
    // made, such as "none", "folder" and "fifo", can't be used for anything else.
    QString file(const QString &name, const QByteArray &data);

    static constexpr qint64 kPart = 5 * 1024 * 1024; // the smallest part moto accepts
    MotoFixture m_moto;
    // Shared by the moto tests, so a test that asks whether an object exists needs a key no other
    // test or row stores under.
    QString m_bucket;
    QTemporaryDir m_dir;
};

namespace {

// The upload id given here, UP-1, is the one the tests look for in the targets of the part,
// completion and abort requests.
const QByteArray kCreated = "<InitiateMultipartUploadResult><Bucket>b</Bucket><Key>k</Key>"
                            "<UploadId>UP-1</UploadId></InitiateMultipartUploadResult>";

// Changes just the size of uploaded parts and leaves the other sizes at their defaults. The fault
// server tests use 100 bytes, so a file of 150 bytes already takes two parts.
R2Client::PartSizes smallParts(qint64 uploadPart)
{
    R2Client::PartSizes sizes;
    sizes.uploadPart = uploadPart;
    return sizes;
}

// The ETag goes into the header as given, so a caller that wants a normal one writes the quotes
// itself, as in "\"abc\"".
FaultServer::Reply partReply(const QByteArray &etag)
{
    FaultServer::Reply reply = FaultServer::Reply::status(200);
    reply.headers.append({"ETag", etag});
    return reply;
}

// What a walk records of a path (a link there followed).
UploadSource::Identity identityOf(const QString &path, bool withSize)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    // Filled by position: device, inode, then size. The size stays unset unless asked for, which
    // is how a folder is recorded; a file is recorded with it, so that growth shows even when the
    // inode is the same.
    UploadSource::Identity identity{info.st_dev, info.st_ino, std::nullopt};
    if (withSize)
        identity.size = info.st_size;
    return identity;
}

// Lower-case hex without quotes, the form in which ObjectHead gives an ETag, so the two can be
// compared directly.
QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace

void TstR2ClientUpload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_bucket = TestServices::uniqueName(QStringLiteral("upload"));
    m_moto.createBucket(m_bucket);
}

// The rows sit on both sides of each limit, since an error of one in the rounding shows just
// there. 250 MiB takes three standard parts, and exactly 10,000 standard parts still keep the
// standard size.
void TstR2ClientUpload::partSizeFitsTheFileInTenThousandParts_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("partSize");
    constexpr qint64 MiB = 1024 * 1024;
    constexpr qint64 standard = 100 * MiB;
    QTest::newRow("small") << qint64(250) * MiB << standard;
    QTest::newRow("10,000 standard parts") << 10000 * standard << standard;
    // Past 10,000 parts of 100 MiB: the smallest whole MiB that fits the file.
    QTest::newRow("one byte more") << 10000 * standard + 1 << 101 * MiB;
    QTest::newRow("10,000 parts of 101 MiB") << 10000 * 101 * MiB << 101 * MiB;
    QTest::newRow("one byte past those") << 10000 * 101 * MiB + 1 << 102 * MiB;
    // This row holds if the largest object is above 5,230,000 MiB, where 523 MiB parts run out,
    // and at most 5,240,000 MiB, which 10,000 parts of 524 MiB can carry.
    QTest::newRow("the largest object") << R2Client::kMaxObjectBytes << 524 * MiB;
}

void TstR2ClientUpload::partSizeFitsTheFileInTenThousandParts()
{
    QFETCH(qint64, fileSize);
    QFETCH(qint64, partSize);
    const qint64 chosen = R2Client::uploadPartSize(fileSize, 100 * 1024 * 1024);
    QCOMPARE(chosen, partSize);
    // The division rounds up, because a last part that is not full still counts. For one byte more
    // than 1,000,000 MiB, parts of 101 MiB give 9,901 parts, within the limit.
    QVERIFY((fileSize + chosen - 1) / chosen <= R2Client::kMaxParts);
}

void TstR2ClientUpload::fileTooLargeForTenThousandPartsGoesUpInLargerParts()
{
    FaultServer server;
    // A rule answers by the kind of request, so it serves any number of parts. The creation is
    // told by its query, a part by PUT, and what is left is the completion. Had the parts stayed
    // at 100 bytes, there would be 10,001 of them and 10,003 requests, and the count below would
    // show it.
    server.setRule([](const FaultServer::Request &request) {
        if (request.target.endsWith("?uploads="))
            return FaultServer::Reply::ok(kCreated);
        if (request.method == "PUT")
            return partReply("\"p\"");
        return FaultServer::Reply::ok("<CompleteMultipartUploadResult/>");
    });
    // With standard parts of 100 bytes, 10,000 of them hold 1,000,000 bytes; one more byte takes
    // parts of 1 MiB, the smallest whole MiB that fits.
    const QByteArray data = TestFiles::pattern(1000001, 7);
    faultClient(server, smallParts(100))
        ->upload(file(QStringLiteral("past.bin"), data), QStringLiteral("b"), QStringLiteral("k"),
                 std::nullopt, 0);
    const QList<FaultServer::Request> requests = server.requests();
    // Creation, one part and completion: 1,000,001 bytes fit into a single part of 1,048,576. The
    // count is checked before the list is indexed, because QCOMPARE leaves the test on a mismatch
    // and the indexes below would otherwise run past the end.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[1].body, data);
    QVERIFY(requests[2].body.contains("<PartNumber>1</PartNumber>"));
}

QString TstR2ClientUpload::file(const QString &name, const QByteArray &data)
{
    return TestFiles::write(m_dir.filePath(name), data);
}

// The threshold itself still goes up in one request; parts begin one byte above it.
void TstR2ClientUpload::thresholdDecidesTheMethod_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("inParts");
    QTest::newRow("exactly the threshold") << qint64(1024 * 1024) << false;
    QTest::newRow("one byte more") << qint64(1024 * 1024 + 1) << true;
}

void TstR2ClientUpload::thresholdDecidesTheMethod()
{
    QFETCH(qint64, size);
    QFETCH(bool, inParts);
    const QByteArray data = TestFiles::pattern(size, int(size));
    const QString key = QStringLiteral("threshold/%1.bin").arg(size);
    // The threshold of 1 MiB is below the part size of 5 MiB, so the larger file goes up as a
    // multipart upload of a single part. That is why its ETag ends in "-1".
    const auto client = m_moto.client(smallParts(kPart));
    client->upload(file(QStringLiteral("t.bin"), data), m_bucket, key,
                   QStringLiteral("application/octet-stream"), 1024 * 1024);

    // The ETag of an object stored in parts is the digest of its part digests, with their count.
    const ObjectHead head = client->headObject(m_bucket, key);
    // The outer digest is taken over the 16 raw bytes of the part's MD5, not over its hex text.
    // With one part, the list of part digests is just the digest of the whole file.
    QCOMPARE(head.etag, inParts ? md5Hex(QCryptographicHash::hash(data, QCryptographicHash::Md5)) +
                                      QStringLiteral("-1")
                                : md5Hex(data));
    QCOMPARE(head.contentType, QStringLiteral("application/octet-stream"));
    QCOMPARE(m_moto.getObject(m_bucket, key), data);
}

void TstR2ClientUpload::partsGoUpInOrderAndReadBackIdentical()
{
    // Two full parts of 5,242,880 bytes and a last one of 12,345, which may be smaller than the
    // minimum because it is the last.
    const qint64 size = 2 * kPart + 12345;
    const QByteArray data = TestFiles::pattern(size, 3);
    QList<QPair<qint64, qint64>> reports;
    // The key holds a space, a plus, a hash and a letter outside ASCII. Each must be
    // percent-encoded in the request path; a bare hash, for one, would end the path and store the
    // object under a shorter key.
    m_moto.client(smallParts(kPart))
        ->upload(file(QStringLiteral("three.bin"), data), m_bucket,
                 QStringLiteral("a b/three+#ü.bin"), QStringLiteral("video/mp4"), kPart,
                 [&reports](qint64 done, qint64 total) {
                     reports.append({done, total});
                 });

    QCOMPARE(m_moto.getObject(m_bucket, QStringLiteral("a b/three+#ü.bin")), data);
    const ObjectHead head =
        m_moto.client()->headObject(m_bucket, QStringLiteral("a b/three+#ü.bin"));
    QVERIFY(head.etag->endsWith(QLatin1String("-3")));
    QCOMPARE(head.contentType, QStringLiteral("video/mp4"));

    // Every report is of the whole file; part 2 reports from its offset on.
    QVERIFY(!reports.isEmpty());
    for (const auto &[done, total] : reports) {
        QCOMPARE(total, size);
        QVERIFY(done >= 0 && done <= size);
    }
    // A value strictly between 5,242,880 and 10,485,760 can come just from inside part 2 with part
    // 1 added. Counted from the start of each part, the reports would never pass 5,242,880.
    QVERIFY(std::any_of(reports.cbegin(), reports.cend(),
                        [](const auto &r) { return r.first > kPart && r.first < 2 * kPart; }));
    // The last report has to reach the full size, or a progress display would stop short of the
    // end.
    QCOMPARE(reports.last(), qMakePair(size, size));
    QVERIFY(m_moto.multipartUploads(m_bucket).isEmpty());
}

void TstR2ClientUpload::fileThatShrinksFailsAndAborts()
{
    // The file loses its end while part 2 is being sent: the upload must fail, never complete
    // an object with bytes missing.
    const QString path = file(QStringLiteral("shrinks.bin"), TestFiles::pattern(3 * kPart, 4));
    const QString key = QStringLiteral("shrinks.bin");
    // Makes the callback cut the file once, and afterwards proves that it did. Without that check,
    // an upload that failed before part 2 would pass as well.
    bool truncated = false;
    try {
        m_moto.client(smallParts(kPart))
            ->upload(path, m_bucket, key, std::nullopt, kPart, [&](qint64 done, qint64) {
                if (!truncated && done > kPart) {
                    // Leaves part 1 whole and just 1,000 of the 5,242,880 bytes of part 2, so the
                    // read comes up short in the middle of a part.
                    std::filesystem::resize_file(path.toStdString(), kPart + 1000);
                    truncated = true;
                }
            });
        // QFAIL records the failure and returns from the test, so the catch below doesn't swallow
        // it. Any exception other than FileError leaves the test and fails it too.
        QFAIL("an upload of a file that shrank succeeded");
    } catch (const FileError &) {
    }
    QVERIFY(truncated);
    QVERIFY(m_moto.multipartUploads(m_bucket).isEmpty());
    QVERIFY(!m_moto.client()->objectExists(m_bucket, key));
}

// The threshold picks the method: the file is three parts long, so kPart sends it in parts and 4 *
// kPart in one request. Both methods have to notice a rewrite that keeps the size and a growth
// that leaves the bytes already counted untouched.
void TstR2ClientUpload::fileThatChangesWhileItUploadsIsNeverStored_data()
{
    QTest::addColumn<qint64>("threshold");
    QTest::addColumn<bool>("grows");
    QTest::newRow("rewritten in place, in parts") << kPart << false;
    QTest::newRow("grown, in parts") << kPart << true;
    QTest::newRow("rewritten in place, in one request") << 4 * kPart << false;
    QTest::newRow("grown, in one request") << 4 * kPart << true;
}

void TstR2ClientUpload::fileThatChangesWhileItUploadsIsNeverStored()
{
    // Written to while the second part's bytes go out (in one request: its second 5 MiB): the
    // first bytes sent are the old ones, the rest would be new.
    QFETCH(qint64, threshold);
    QFETCH(bool, grows);
    const QString path = file(QStringLiteral("changes.bin"), TestFiles::pattern(3 * kPart, 4));
    // In the past, so a write within the clock's tick of the opening still shows.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // The first entry sets the access time, the second the modification time. The rewritten rows
    // keep both inode and size, so the modification time is what can tell the old file from the
    // new.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0), 0);
    // The row's name is part of the key, so an object stored by one row can't be taken for
    // another's.
    const QString key = QStringLiteral("changes/") + QString::fromLatin1(QTest::currentDataTag());
    bool written = false;
    try {
        m_moto.client(smallParts(kPart))
            ->upload(path, m_bucket, key, std::nullopt, threshold, [&](qint64 done, qint64) {
                // Waits until part 1 is out and then writes just once, although the callback keeps
                // being called.
                if (written || done <= kPart)
                    return;
                QFile change(path);
                // ReadWrite doesn't truncate, so 3 * kPart new bytes replace the old ones at the
                // same size. Append adds 1,000 bytes and leaves the old ones as they are. The file
                // is closed when the callback returns, so the change is on disk before the upload
                // goes on.
                QVERIFY(change.open(grows ? QIODevice::Append : QIODevice::ReadWrite));
                change.write(TestFiles::pattern(grows ? 1000 : 3 * kPart, 5));
                written = true;
            });
        QFAIL("a file that changed while it was read was stored");
    } catch (const FileError &e) {
        QCOMPARE(e.text(), QStringLiteral("The file “changes.bin” changed while it was uploaded."));
    }
    // A QVERIFY that fails inside the callback leaves just the callback, so the test checks here
    // that the write took place.
    QVERIFY(written);
    // In parts, the upload already has an id when the change is noticed, so it must also have been
    // aborted.
    QVERIFY(m_moto.multipartUploads(m_bucket).isEmpty());
    QVERIFY(!m_moto.client()->objectExists(m_bucket, key));
}

// The first four rows swap the file that was itself chosen; the last swaps the chosen folder above
// it. There the message names both the file that was to be read and the folder that is now a link.
void TstR2ClientUpload::topThatIsNoLongerWhatTheWalkFoundIsRefused_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<QString>("text");
    QTest::newRow("file swapped for a link")
        << QStringLiteral("link")
        << QStringLiteral("The file “photo.jpg” couldn’t be read because “photo.jpg” is a "
                          "symbolic link.");
    QTest::newRow("file replaced by another")
        << QStringLiteral("replace")
        << QStringLiteral("The file “photo.jpg” changed while it was uploaded.");
    QTest::newRow("file grown since the walk")
        << QStringLiteral("grow")
        << QStringLiteral("The file “photo.jpg” changed while it was uploaded.");
    QTest::newRow("file swapped for a FIFO")
        << QStringLiteral("fifo")
        << QStringLiteral("The file “photo.jpg” couldn’t be read because it is not a regular "
                          "file.");
    QTest::newRow("folder swapped for a link")
        << QStringLiteral("folder link")
        << QStringLiteral("The file “a.jpg” couldn’t be read because “Photos” is a symbolic "
                          "link.");
}

void TstR2ClientUpload::topThatIsNoLongerWhatTheWalkFoundIsRefused()
{
    QFETCH(QString, swap);
    QFETCH(QString, text);
    const QTemporaryDir dir;
    // Has the same name as the file in Photos. Once Photos is a link to elsewhere, Photos/a.jpg
    // still opens without an error, so a plain open would send this file instead.
    const QString secret =
        TestFiles::write(dir.filePath(QStringLiteral("elsewhere/a.jpg")), "PRIVATE KEY MATERIAL");
    const QString photo = TestFiles::write(dir.filePath(QStringLiteral("photo.jpg")), "jpeg");
    const QString folder = dir.filePath(QStringLiteral("Photos"));
    TestFiles::write(folder + QStringLiteral("/a.jpg"), "jpeg");
    const bool ofFolder = swap == QLatin1String("folder link");
    // The identity has to be taken before the swap below, since identityOf looks at whatever is at
    // the path when it is called. For a folder, the source is the folder plus a path inside it;
    // for a single file, that second path is empty.
    const UploadSource source =
        ofFolder ? UploadSource(folder, QStringLiteral("a.jpg"), identityOf(folder, false))
                 : UploadSource(photo, {}, identityOf(photo, true));

    // After the walk, before the upload opens it.
    const QByteArray photoPath = QFile::encodeName(photo);
    if (swap == QLatin1String("link")) {
        QVERIFY(QFile::remove(photo));
        QVERIFY(QFile::link(secret, photo));
    } else if (swap == QLatin1String("replace")) {
        // The new file has the same four bytes, so size and content can't give it away. It is made
        // while the old one still exists, which means the two can't share an inode, and the rename
        // then puts it in place in one step.
        TestFiles::write(photo + QStringLiteral(".new"), "jpeg");
        QCOMPARE(::rename((photoPath + ".new").constData(), photoPath.constData()), 0);
    } else if (swap == QLatin1String("grow")) {
        // From 4 bytes to 12, which no longer matches the size recorded in the identity.
        TestFiles::write(photo, "jpeg, longer");
    } else if (swap == QLatin1String("fifo")) {
        // The path has to be free first, because mkfifo fails on a name that exists. Nothing ever
        // writes to this FIFO, so an open that waited for a writer would hang the test.
        QVERIFY(QFile::remove(photo));
        QCOMPARE(::mkfifo(photoPath.constData(), 0600), 0);
    } else {
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), folder));
    }
    FaultServer server;
    try {
        faultClient(server)->upload(source, QStringLiteral("b"), QStringLiteral("k"), std::nullopt,
                                    100);
        QFAIL("a swapped top was uploaded");
    } catch (const FileError &e) {
        QCOMPARE(e.text(), text);
    }
    // The refusal comes before the first request, so the server has neither an object nor an
    // upload to clean up.
    QVERIFY(server.requests().isEmpty());
}

void TstR2ClientUpload::cancelledUploadIsAborted()
{
    const QString path = file(QStringLiteral("cancelled.bin"), TestFiles::pattern(3 * kPart, 5));
    // Stopped from the progress callback once part 1 is out, so there is an open upload with a
    // stored part to abort. The callback may ask for the stop again; after the first time that
    // changes nothing.
    std::stop_source stop;
    try {
        m_moto.client(smallParts(kPart))
            ->upload(
                path, m_bucket, QStringLiteral("cancelled.bin"), std::nullopt, kPart,
                [&](qint64 done, qint64) {
                    if (done > kPart)
                        stop.request_stop();
                },
                stop.get_token());
        QFAIL("a cancelled upload succeeded");
    } catch (const CancelledError &) {
    }
    // The abort went out although the operation's own token had fired.
    QVERIFY(m_moto.multipartUploads(m_bucket).isEmpty());
    QVERIFY(!m_moto.client()->objectExists(m_bucket, QStringLiteral("cancelled.bin")));
}

// Pins down the four requests in full: 150 bytes with parts of 100 give a creation, parts of 100
// and 50 bytes, and a completion. The replies are queued in that same order.
void TstR2ClientUpload::requestsOfAnUploadInParts()
{
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok(kCreated));
    server.enqueue(partReply("\"abc\""));
    server.enqueue(partReply("\"def\""));
    server.enqueue(FaultServer::Reply::ok("<CompleteMultipartUploadResult/>"));
    const QByteArray data = TestFiles::pattern(150, 6);
    faultClient(server, smallParts(100))
        ->upload(file(QStringLiteral("two.bin"), data), QStringLiteral("b"), QStringLiteral("k"),
                 QStringLiteral("text/plain"), 100);

    const QList<FaultServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[0].method + ' ' + requests[0].target, QByteArray("POST /b/k?uploads="));
    // The content type belongs to the creation, which fixes it for the finished object. Parts and
    // completion go out without one, as the checks below require.
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("text/plain"));
    QCOMPARE(requests[1].method + ' ' + requests[1].target,
             QByteArray("PUT /b/k?partNumber=1&uploadId=UP-1"));
    QCOMPARE(requests[1].body, data.left(100));
    // The part's body is left out of the signature, so it needn't be read once just to be hashed
    // before it is sent.
    QCOMPARE(requests[1].headers.value("x-amz-content-sha256"), QByteArray("UNSIGNED-PAYLOAD"));
    QVERIFY(!requests[1].headers.contains("content-type"));
    QCOMPARE(requests[2].target, QByteArray("/b/k?partNumber=2&uploadId=UP-1"));
    QCOMPARE(requests[2].body, data.mid(100));
    QCOMPARE(requests[3].method + ' ' + requests[3].target, QByteArray("POST /b/k?uploadId=UP-1"));
    QVERIFY(!requests[3].headers.contains("content-type"));
    // Compared byte for byte: parts in ascending order, as S3 demands, each with the ETag its own
    // reply gave, quotes included.
    QCOMPARE(
        requests[3].body,
        QByteArray("<CompleteMultipartUpload xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                   "<Part><PartNumber>1</PartNumber><ETag>\"abc\"</ETag></Part>"
                   "<Part><PartNumber>2</PartNumber><ETag>\"def\"</ETag></Part>"
                   "</CompleteMultipartUpload>"));
}

void TstR2ClientUpload::partETagCannotAddPartsToTheCompletion()
{
    // An ETag is the server's word, written back into the completion: one that spells elements
    // would list part 2 first and store the parts out of order.
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok(kCreated));
    // Comes without the surrounding quotes, and its text would close the first Part element and
    // open a second one if it were copied in as it is.
    const QByteArray forged = "a</ETag></Part><Part><PartNumber>2</PartNumber><ETag>b&c";
    server.enqueue(partReply(forged));
    server.enqueue(partReply("\"def\""));
    server.enqueue(FaultServer::Reply::ok("<CompleteMultipartUploadResult/>"));
    faultClient(server, smallParts(100))
        ->upload(file(QStringLiteral("forged.bin"), TestFiles::pattern(150, 6)),
                 QStringLiteral("b"), QStringLiteral("k"), std::nullopt, 100);

    // Parsed rather than compared as text: what counts is that a reader finds two parts, and the
    // whole forged string as the text of the first one's ETag. The quotes it came without are
    // added, while "def", which had them, doesn't get a second pair.
    const auto completion = XmlNode::parse(server.requests().last().body);
    QVERIFY(completion);
    const QList<const XmlNode *> parts = completion->all(u"Part");
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0]->childText(u"PartNumber"), QStringLiteral("1"));
    QCOMPARE(parts[0]->childText(u"ETag"), QString::fromLatin1("\"" + forged + "\""));
    QCOMPARE(parts[1]->childText(u"PartNumber"), QStringLiteral("2"));
    QCOMPARE(parts[1]->childText(u"ETag"), QStringLiteral("\"def\""));
}

// A pair of quotes with nothing between them counts as no ETag, just like a missing header, as the
// completion would have nothing to name the part by.
void TstR2ClientUpload::partWithoutETagFailsAndAborts_data()
{
    QTest::addColumn<FaultServer::Reply>("part");
    QTest::newRow("no ETag") << FaultServer::Reply::status(200);
    QTest::newRow("quotes only") << partReply("\"\"");
}

void TstR2ClientUpload::partWithoutETagFailsAndAborts()
{
    QFETCH(FaultServer::Reply, part);
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok(kCreated));
    server.enqueue(part);
    // Answers the abort. The error that reaches the caller is still the one about the part, not
    // anything from this reply.
    server.enqueue(FaultServer::Reply::status(204));
    try {
        faultClient(server, smallParts(100))
            ->upload(file(QStringLiteral("noetag.bin"), TestFiles::pattern(150)),
                     QStringLiteral("b"), QStringLiteral("k"), std::nullopt, 100);
        QFAIL("a part without ETag was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.text(), QStringLiteral("Could not parse the server response."));
    }
    const QList<FaultServer::Request> requests = server.requests();
    // Creation, part 1 and abort. Part 2 is never sent once part 1 has failed.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[2].method + ' ' + requests[2].target,
             QByteArray("DELETE /b/k?uploadId=UP-1"));
}

// Without an id there is no upload that an abort could name, so the creation stays the single
// request.
void TstR2ClientUpload::createWithoutUploadIdIsNotAborted()
{
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok("<InitiateMultipartUploadResult/>"));
    QVERIFY_THROWS_EXCEPTION(
        S3Error, faultClient(server, smallParts(100))
                     ->upload(file(QStringLiteral("noid.bin"), TestFiles::pattern(150)),
                              QStringLiteral("b"), QStringLiteral("k"), std::nullopt, 100));
    QCOMPARE(server.requests().size(), 1);
}

// A file of 0 bytes is above a threshold of -1 and so takes the way in parts, with no part to
// send. A threshold of 0 would still send it in one request. The completion then follows the
// creation directly and its list is empty.
void TstR2ClientUpload::emptyFileAboveANegativeThresholdCompletesWithNoParts()
{
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok(kCreated));
    server.enqueue(FaultServer::Reply::ok("<CompleteMultipartUploadResult/>"));
    faultClient(server)->upload(file(QStringLiteral("empty.bin"), {}), QStringLiteral("b"),
                                QStringLiteral("k"), std::nullopt, -1);
    const QList<FaultServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(
        requests[1].body,
        QByteArray("<CompleteMultipartUpload "
                   "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"></CompleteMultipartUpload>"));
}

void TstR2ClientUpload::retriedUploadReportsFromZeroAgain()
{
    FaultServer server;
    // The first attempt is read to its end before it is refused, so progress has already reached
    // the full size when the second attempt starts.
    server.enqueue(FaultServer::Reply::status(503));
    server.enqueue(FaultServer::Reply::status(200));
    const QByteArray data = TestFiles::pattern(300000, 7);
    QList<qint64> done;
    // The threshold equals the size of the file, which keeps it to one request per attempt.
    faultClient(server)->upload(file(QStringLiteral("retried.bin"), data), QStringLiteral("b"),
                                QStringLiteral("k"), std::nullopt, data.size(),
                                [&done](qint64 sent, qint64) { done.append(sent); });
    const QList<FaultServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].body, data);
    // The file has to be read from its start again; going on from where the first attempt ended
    // would send an empty or short body.
    QCOMPARE(requests[1].body, data);
    QCOMPARE(requests[1].headers.value("content-length"), QByteArray::number(data.size()));
    const qsizetype firstFull = done.indexOf(data.size());
    QVERIFY(firstFull >= 0);
    // Looks for a 0 after the first report of 300,000. indexOf gives -1 when there is none, which
    // fails the comparison as well.
    QVERIFY(done.indexOf(0, firstFull) > firstFull);
    QCOMPARE(done.last(), data.size());
}

void TstR2ClientUpload::missingFileSendsNothing()
{
    FaultServer server;
    QVERIFY_THROWS_EXCEPTION(FileError,
                             faultClient(server)->upload(m_dir.filePath(QStringLiteral("none")),
                                                         QStringLiteral("b"), QStringLiteral("k"),
                                                         std::nullopt, 100));
    QVERIFY(server.requests().isEmpty());
}

// A folder gets the text of the system's own error, while a FIFO is refused with a sentence of the
// client's own.
void TstR2ClientUpload::fileThatIsNotRegularGivesTheSystemsReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder") << QStringLiteral("folder")
                            << QStringLiteral(
                                   "The file “folder” couldn’t be read: Is a directory.");
    // Its body would be read at offsets, and a FIFO has none.
    QTest::newRow("FIFO") << QStringLiteral("fifo")
                          << QStringLiteral("The file “fifo” couldn’t be read because it is not a "
                                            "regular file.");
}

void TstR2ClientUpload::fileThatIsNotRegularGivesTheSystemsReason()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QString path = m_dir.filePath(name);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    FaultServer server;
    try {
        // Takes a bare path with no recorded identity, so the kind of file has to be found out
        // from the file itself. The FIFO's text is the same as for one swapped in after a walk.
        faultClient(server)->upload(path, QStringLiteral("b"), QStringLiteral("k"), std::nullopt,
                                    100);
        QFAIL("a file that is not regular was uploaded");
    } catch (const FileError &e) {
        QCOMPARE(e.text(), text);
    }
    QVERIFY(server.requests().isEmpty());
}

void TstR2ClientUpload::refusalBeforeTheBodyIsReportedAsTheServerSaidIt()
{
    // The server answers and closes while the body is still going out: curl's send fails, but
    // the complete reply it got says why, and that is what the user must read.
    FaultServer server;
    server.enqueue(FaultServer::Reply::refuseBeforeBody(
        403, "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>"));
    // 64 MiB is far more than the socket buffers usually hold, so the body is still going out when
    // the reply arrives. A small one might be sent completely and never meet the failure.
    const QByteArray data = TestFiles::pattern(64 * 1024 * 1024, 3);
    try {
        faultClient(server)->upload(file(QStringLiteral("refused.bin"), data), QStringLiteral("b"),
                                    QStringLiteral("k"), std::nullopt, data.size());
        QFAIL("a refused upload succeeded");
    } catch (const S3Error &e) {
        QCOMPARE(e.httpStatus(), 403);
        QCOMPARE(e.text(), QStringLiteral("AccessDenied: Access Denied"));
    }
    // A 403 is final: unlike the 503 above, it isn't tried again.
    QCOMPARE(server.requests().size(), 1);
}

// Starts the tests with a QCoreApplication, so no display is needed. The class is declared in a
// source file rather than a header, which is why moc's output for it is included right after.
QTEST_GUILESS_MAIN(TstR2ClientUpload)
#include "tst_r2clientupload.moc"
