/*
 * Drives R2Client::copyObject along both of its routes, a single PUT and a multipart copy. The
 * helper copyInParts lowers the size limits so that small objects take the multipart route. Tests
 * on moto share the bucket made in initTestCase and compare stored bytes and headers. Tests on the
 * fault server queue replies in the order the client has to ask for them (head, create, parts,
 * complete), then read the recorded requests back, so a changed request order needs a changed
 * queue.
 */
#include "core/error.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

// Server-side copies in one request and in parts: against moto for what is stored, against the
// fault server for the requests and for errors inside successful replies.
class TstR2ClientCopy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this slot once, before the other tests, so the bucket exists when they start.
    void initTestCase();

    void copiesInOneRequest();
    void copiesInParts();
    void copiesInPartsKeepTheContentHeadersAndMetadata();
    void missingSourceWithoutSizeSendsNoCopy();
    void singleCopyRequest();
    void partRangesAndCompletion();
    void createWithoutUploadIdIsNotAborted();
    void cancelledCopyIsAborted();

private:
    MotoFixture m_moto;
    // Shared by the moto tests that run after initTestCase; they use different keys in it, so they
    // do not overwrite each other's objects.
    QString m_bucket;
};

namespace {

constexpr qint64 kPart = 5 * 1024 * 1024; // the smallest part moto accepts

// The ID UP-9 has to come back in the target of each part request, and in that of the abort when
// the copy is cancelled.
const QByteArray kCreated = "<InitiateMultipartUploadResult><UploadId>UP-9</UploadId>"
                            "</InitiateMultipartUploadResult>";

// The ETag goes in exactly as given, with no quoting or trimming, so a test can also send it
// padded or without quotes.
QByteArray copyPartResult(const QByteArray &etag)
{
    return "<CopyPartResult><LastModified>2025-01-01T10:00:00.000Z</LastModified><ETag>" + etag +
           "</ETag></CopyPartResult>";
}

// The source's head, which a copy in parts reads for the headers it carries over.
FaultServer::Reply sourceHead()
{
    // An empty body with a content type, one metadata header that has to be carried over and one
    // reply header that must not be. The tests that queue this reply pass the size themselves, so
    // the head is sent for its headers.
    FaultServer::Reply reply = FaultServer::Reply::ok({}, "text/plain");
    reply.headers.append(qMakePair(QByteArray("x-amz-meta-owner"), QByteArray("ann")));
    reply.headers.append(qMakePair(QByteArray("x-amz-request-id"), QByteArray("not carried")));
    return reply;
}

// Sets only the two sizes that steer a copy and leaves the other members at their defaults. With
// copyInParts(10, 10), an object of 25 bytes exceeds the limit of 10 and is copied as parts of 10,
// 10 and 5 bytes.
R2Client::PartSizes copyInParts(qint64 limit, qint64 part)
{
    R2Client::PartSizes sizes;
    sizes.singleCopyLimit = limit;
    sizes.copyPart = part;
    return sizes;
}

} // namespace

void TstR2ClientCopy::initTestCase()
{
    m_bucket = TestServices::uniqueName(QStringLiteral("copy"));
    m_moto.createBucket(m_bucket);
}

void TstR2ClientCopy::copiesInOneRequest()
{
    // A thousand bytes are far below the default limit, so one request does the copy. The keys
    // hold a space, a non-ASCII letter, a plus and a hash sign, which break the copy if either key
    // is encoded wrongly.
    const QByteArray data = TestFiles::pattern(1000, 1);
    m_moto.putObject(m_bucket, QStringLiteral("photos/my café.jpg"), data);
    // A second bucket shows that source and target buckets are not mixed up; the copy further down
    // stays within one bucket.
    const QString other = TestServices::uniqueName(QStringLiteral("copy-to"));
    m_moto.createBucket(other);
    const auto client = m_moto.client();
    client->copyObject(m_bucket, QStringLiteral("photos/my café.jpg"), other,
                       QStringLiteral("renamed/a+b #1.jpg"), data.size());
    QCOMPARE(m_moto.getObject(other, QStringLiteral("renamed/a+b #1.jpg")), data);
    // Without a size the source's head gives it.
    client->copyObject(m_bucket, QStringLiteral("photos/my café.jpg"), m_bucket,
                       QStringLiteral("photos/copy.jpg"), std::nullopt);
    QCOMPARE(m_moto.getObject(m_bucket, QStringLiteral("photos/copy.jpg")), data);
}

void TstR2ClientCopy::copiesInParts()
{
    // Two full parts and a rest of 4321 bytes, so the last part is shorter than the others. The
    // minimum part size does not apply to the last part.
    const QByteArray data = TestFiles::pattern(2 * kPart + 4321, 2);
    m_moto.putObject(m_bucket, QStringLiteral("big/source ü.bin"), data);
    const auto client = m_moto.client(copyInParts(kPart, kPart));
    client->copyObject(m_bucket, QStringLiteral("big/source ü.bin"), m_bucket,
                       QStringLiteral("big/target.bin"), std::nullopt);
    QCOMPARE(m_moto.getObject(m_bucket, QStringLiteral("big/target.bin")), data);
    // S3 ends the ETag of a multipart object with a dash and the number of parts. The suffix -3
    // therefore proves that the multipart route was taken, which equal bytes alone would not.
    QVERIFY(client->headObject(m_bucket, QStringLiteral("big/target.bin"))
                .etag->endsWith(QLatin1String("-3")));
    // A completed upload is no longer listed as open, so an empty list shows that no stray upload
    // was left behind.
    QVERIFY(m_moto.multipartUploads(m_bucket).isEmpty());
}

void TstR2ClientCopy::copiesInPartsKeepTheContentHeadersAndMetadata()
{
    // The source is written by the aws CLI, with headers this client never sends itself.
    QTemporaryDir dir;
    const QString body = dir.filePath(QStringLiteral("body.bin"));
    QFile file(body);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Ten bytes over one part is enough to exceed the limit set below, and gives two parts.
    file.write(TestFiles::pattern(kPart + 10, 3));
    // Closing flushes the buffered bytes, which the aws process would otherwise not find in the
    // file.
    file.close();
    const QString key = QStringLiteral("meta/source.html");
    QProcess aws;
    // Starts from the inherited environment, so that variables the CLI needs, such as PATH, are
    // kept and only these four are set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AWS_ACCESS_KEY_ID"), QStringLiteral("copy"));
    environment.insert(QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("copy"));
    environment.insert(QStringLiteral("AWS_DEFAULT_REGION"), QStringLiteral("us-east-1"));
    // Keeps the CLI from asking the instance metadata service, which could only cost time here.
    environment.insert(QStringLiteral("AWS_EC2_METADATA_DISABLED"), QStringLiteral("true"));
    aws.setProcessEnvironment(environment);
    aws.start(qEnvironmentVariable("CAIRNBOX_TEST_AWS"),
              {QStringLiteral("--endpoint-url"),
               m_moto.url().toString(),
               QStringLiteral("s3api"),
               QStringLiteral("put-object"),
               QStringLiteral("--bucket"),
               m_bucket,
               QStringLiteral("--key"),
               key,
               QStringLiteral("--body"),
               body,
               QStringLiteral("--content-type"),
               QStringLiteral("text/html; charset=utf-8"),
               QStringLiteral("--content-disposition"),
               QStringLiteral("attachment; filename=\"page.html\""),
               QStringLiteral("--content-encoding"),
               QStringLiteral("identity"),
               QStringLiteral("--cache-control"),
               QStringLiteral("max-age=60"),
               QStringLiteral("--metadata"),
               QStringLiteral("origin=scanner,owner=ann")});
    // Waits up to two minutes, since starting the CLI can be slow; Qt's default is 30 seconds.
    QVERIFY(aws.waitForFinished(120000));
    QVERIFY2(aws.exitCode() == 0, aws.readAllStandardError().constData());

    const auto client = m_moto.client(copyInParts(kPart, kPart));
    const QString target = QStringLiteral("meta/renamed.html");
    // The size is given, so the client does not need a head to learn it; the headers have to be
    // carried over all the same.
    client->copyObject(m_bucket, key, m_bucket, target, kPart + 10);
    const ObjectHead source = client->headObject(m_bucket, key);
    const ObjectHead copy = client->headObject(m_bucket, target);
    // The suffix shows that two parts were copied. In a multipart copy the new object's headers
    // come from the create request, not from the source by themselves.
    QVERIFY(copy.etag->endsWith(QLatin1String("-2")));
    // Type, disposition, encoding, cache control and the two metadata entries make six. Without
    // this count the loop below would pass even if the source's head returned no headers.
    QCOMPARE(source.contentHeaders.size(), 6);
    for (const auto &header : source.contentHeaders)
        QVERIFY2(copy.contentHeaders.contains(header), qPrintable(header.first));
}

void TstR2ClientCopy::missingSourceWithoutSizeSendsNoCopy()
{
    FaultServer server;
    // The one reply in the queue answers the head that copyObject sends to learn the size.
    server.enqueue(FaultServer::Reply::status(404));
    try {
        faultClient(server)->copyObject(QStringLiteral("b"), QStringLiteral("gone"),
                                        QStringLiteral("b"), QStringLiteral("new"), std::nullopt);
        QFAIL("a copy of a missing source succeeded");
    } catch (const S3Error &e) {
        // A reply to HEAD carries no body, so there is no S3 error code to read. The status alone
        // makes this a BadResponse, not a Service error.
        QCOMPARE(e.kind(), S3Error::Kind::BadResponse);
        QCOMPARE(e.httpStatus(), 404);
    }
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].method, QByteArray("HEAD"));
}

void TstR2ClientCopy::singleCopyRequest()
{
    FaultServer server;
    server.enqueue(
        FaultServer::Reply::ok("<CopyObjectResult><ETag>\"x\"</ETag></CopyObjectResult>"));
    // The size is 5 * 1024 * 1024 * 1024 bytes, and with the default part sizes exactly that much
    // still goes in one request.
    faultClient(server)->copyObject(QStringLiteral("b"), QStringLiteral("photos/my café.jpg"),
                                    QStringLiteral("c"), QStringLiteral("new name.jpg"),
                                    5368709120);
    const FaultServer::Request request = server.requests().value(0);
    QCOMPARE(request.method + ' ' + request.target, QByteArray("PUT /c/new%20name.jpg"));
    // The source is percent-encoded as UTF-8 with its slashes kept: the space becomes %20 and é
    // becomes %C3%A9.
    QCOMPARE(request.headers.value("x-amz-copy-source"),
             QByteArray("/b/photos/my%20caf%C3%A9.jpg"));
    QVERIFY(!request.headers.contains("x-amz-copy-source-range"));
    // The header must be among the signed ones. The semicolon shows that it is an entry in the
    // signed list with another name after it.
    QVERIFY(request.headers.value("authorization").contains("x-amz-copy-source;"));
    QVERIFY(request.body.isEmpty());
}

void TstR2ClientCopy::partRangesAndCompletion()
{
    FaultServer server;
    server.enqueue(sourceHead());
    server.enqueue(FaultServer::Reply::ok(kCreated));
    // The three ETags arrive quoted, padded with white space and without quotes; the completion
    // has to list them all in the same quoted form.
    server.enqueue(FaultServer::Reply::ok(copyPartResult("\"abc\"")));
    server.enqueue(FaultServer::Reply::ok(copyPartResult("\n  \"def\"\n")));
    server.enqueue(FaultServer::Reply::ok(copyPartResult("ghi")));
    server.enqueue(FaultServer::Reply::ok("<CompleteMultipartUploadResult/>"));
    faultClient(server, copyInParts(10, 10))
        ->copyObject(QStringLiteral("b"), QStringLiteral("src"), QStringLiteral("b"),
                     QStringLiteral("dst"), 25);

    QList<FaultServer::Request> requests = server.requests();
    // One head, one create, three parts and one completion.
    QCOMPARE(requests.size(), 6);
    QCOMPARE(requests[0].method + ' ' + requests[0].target, QByteArray("HEAD /b/src"));
    // With the head gone, index 0 is the create, indexes 1 to 3 match the part numbers, and index
    // 4 is the completion.
    requests.removeFirst();
    QCOMPARE(requests[0].method + ' ' + requests[0].target, QByteArray("POST /b/dst?uploads="));
    // The source's content headers and metadata, nothing else of its reply.
    QCOMPARE(requests[0].headers.value("content-type"), QByteArray("text/plain"));
    QCOMPARE(requests[0].headers.value("x-amz-meta-owner"), QByteArray("ann"));
    QVERIFY(!requests[0].headers.contains("x-amz-request-id"));
    QStringList ranges;
    for (int i = 1; i <= 3; ++i) {
        QCOMPARE(requests[i].target,
                 QByteArray("/b/dst?partNumber=") + QByteArray::number(i) + "&uploadId=UP-9");
        QCOMPARE(requests[i].headers.value("x-amz-copy-source"), QByteArray("/b/src"));
        ranges.append(QString::fromLatin1(requests[i].headers.value("x-amz-copy-source-range")));
    }
    // Both ends of a range are inclusive, so ten bytes are 0-9. The last range stops at 24, the
    // final byte of 25, and not at 29.
    QCOMPARE(ranges, (QStringList{QStringLiteral("bytes=0-9"), QStringLiteral("bytes=10-19"),
                                  QStringLiteral("bytes=20-24")}));
    QCOMPARE(
        requests[4].body,
        QByteArray("<CompleteMultipartUpload xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                   "<Part><PartNumber>1</PartNumber><ETag>\"abc\"</ETag></Part>"
                   "<Part><PartNumber>2</PartNumber><ETag>\"def\"</ETag></Part>"
                   "<Part><PartNumber>3</PartNumber><ETag>\"ghi\"</ETag></Part>"
                   "</CompleteMultipartUpload>"));
}

void TstR2ClientCopy::createWithoutUploadIdIsNotAborted()
{
    FaultServer server;
    server.enqueue(sourceHead());
    server.enqueue(FaultServer::Reply::ok("<InitiateMultipartUploadResult/>"));
    try {
        faultClient(server, copyInParts(10, 10))
            ->copyObject(QStringLiteral("b"), QStringLiteral("src"), QStringLiteral("b"),
                         QStringLiteral("dst"), 25);
        QFAIL("a create without upload ID was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::UnparsableResponse);
    }
    // Only the head and the create were sent. An abort has to name an upload ID, and here there is
    // none.
    QCOMPARE(server.requests().size(), 2);
}

void TstR2ClientCopy::cancelledCopyIsAborted()
{
    FaultServer server;
    server.enqueue(sourceHead());
    server.enqueue(FaultServer::Reply::ok(kCreated));
    FaultServer::Reply slowPart = FaultServer::Reply::ok(copyPartResult("\"abc\""));
    // Holds back the first part's reply so that the stop arrives while that request is still under
    // way.
    slowPart.delayMs = 300;
    server.enqueue(slowPart);
    // Answers whatever comes after the queue, which here is the abort.
    server.setFallback(FaultServer::Reply::status(204));
    std::stop_source stop;
    // Copying blocks this thread, so another one watches the server and stops the copy once the
    // head, the create and the first part have arrived. The jthread is declared after the server
    // and the stop source it refers to, so it is joined before they are destroyed.
    std::jthread canceller([&] {
        while (server.requests().size() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop.request_stop();
    });
    try {
        faultClient(server, copyInParts(10, 10))
            ->copyObject(QStringLiteral("b"), QStringLiteral("src"), QStringLiteral("b"),
                         QStringLiteral("dst"), 25, stop.get_token());
        QFAIL("a cancelled copy succeeded");
    } catch (const CancelledError &) {
    }
    // The abort reached the server although the copy's own token had fired; nothing completed.
    const QList<FaultServer::Request> requests = server.requests();
    // Head, create, one part and the abort: parts two and three are never requested.
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests[3].method + ' ' + requests[3].target,
             QByteArray("DELETE /b/dst?uploadId=UP-9"));
}

// The tests need Qt's event loop but no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstR2ClientCopy)
#include "tst_r2clientcopy.moc"
