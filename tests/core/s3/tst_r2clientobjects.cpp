/*
 * Checks what the S3 client makes of replies about one object at a time: what it reads from a
 * head, which statuses it turns into a bool and which into an exception, and which request it
 * sends for a folder marker or a deletion. Tests that need real storage share one moto bucket,
 * made once before the first test, and keep apart by using different keys in it. Tests that need
 * an exact reply or the raw request start a fault server of their own, queue replies and then read
 * back what it received.
 */
#include "core/net/httprequest.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"

#include <QCryptographicHash>
#include <QTest>

// Object heads, existence, folder markers and single deletion: against moto, and against the
// fault server for the replies moto does not give on cue.
class TstR2ClientObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void headReadsTheObjectsMetadata();
    void headOfAMissingObjectIsBadResponse404();
    void existenceOfKeys();
    void headHeaders_data();
    void headHeaders();
    void headRequestGoesToTheEncodedPath();
    void headRefusalsAndRetries();

    void folderMarkerIsAZeroByteObject();
    void folderMarkerPaths_data();
    void folderMarkerPaths();
    void deleteRemovesTheObject();
    void deleteTakesAnySuccessStatus();

private:
    MotoFixture m_moto;
    QString m_bucket;
};

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

const QByteArray kNoSuchKey = "<Error><Code>NoSuchKey</Code><Message>The specified key does not "
                              "exist.</Message></Error>";

} // namespace

// Qt Test calls this once before all tests, so the bucket exists for each of them. The unique name
// keeps it apart from buckets made by other tests.
void TstR2ClientObjects::initTestCase()
{
    m_bucket = TestServices::uniqueName(QStringLiteral("objects"));
    m_moto.createBucket(m_bucket);
}

void TstR2ClientObjects::headReadsTheObjectsMetadata()
{
    const QByteArray data(1000, 'x');
    // The space in the key has to survive the encoding of the path on the way out.
    m_moto.putObject(m_bucket, QStringLiteral("docs/a b.txt"), data);
    const ObjectHead head = m_moto.client()->headObject(m_bucket, QStringLiteral("docs/a b.txt"));
    QCOMPARE(head.contentLength, qint64(1000));
    QCOMPARE(head.contentType, QStringLiteral("application/octet-stream"));
    // For an object stored by one plain put, S3 uses the MD5 of its bytes as the ETag and sends it
    // in quotes. The bare hex digest expected here shows that the quotes are gone.
    QCOMPARE(head.etag,
             QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex()));
    QVERIFY(head.lastModified.has_value());
    // The date stays the text of the header. Its time is not known in advance, so only the ending
    // is compared.
    QVERIFY(head.lastModified->endsWith(QLatin1String(" GMT")));
}

void TstR2ClientObjects::headOfAMissingObjectIsBadResponse404()
{
    try {
        m_moto.client()->headObject(m_bucket, QStringLiteral("missing"));
        // QFAIL is reached only if headObject returns, and it ends the test there.
        QFAIL("a missing object has a head");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::BadResponse);
        QCOMPARE(e.httpStatus(), 404);
        // A reply to HEAD has no body, so there is no S3 error code to quote and the text is built
        // from the status alone.
        QCOMPARE(e.text(), QStringLiteral("Server returned HTTP 404."));
    }
}

void TstR2ClientObjects::existenceOfKeys()
{
    m_moto.putObject(m_bucket, QStringLiteral("here/ünï.txt"), "1");
    const auto client = m_moto.client();
    QVERIFY(client->objectExists(m_bucket, QStringLiteral("here/ünï.txt")));
    // This key shares the folder of the stored one, so a check by prefix instead of by whole key
    // would wrongly find it.
    QVERIFY(!client->objectExists(m_bucket, QStringLiteral("here/elsewhere.txt")));
    // A missing bucket is a 404 as well: the key is not taken.
    QVERIFY(!client->objectExists(TestServices::uniqueName(QStringLiteral("nobucket")),
                                  QStringLiteral("k")));
}

void TstR2ClientObjects::headHeaders_data()
{
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<std::optional<qint64>>("length");
    QTest::addColumn<std::optional<QString>>("etag");

    const std::optional<QString> none;
    const std::optional<qint64> unknown;
    QTest::newRow("quoted tag") << Headers{{"content-length", "1048576"}, {"etag", "\"abc\""}}
                                << std::optional<qint64>(1048576)
                                << std::optional<QString>(QStringLiteral("abc"));
    // Only the quotes are dropped from a weak tag: W/"abc" becomes W/abc, so it still differs from
    // the strong tag abc. A missing length is nullopt, not 0.
    QTest::newRow("weak tag, no length") << Headers{{"etag", "W/\"abc\""}} << unknown
                                         << std::optional<QString>(QStringLiteral("W/abc"));
    // Only a byte count is a length: a guessed one would decide how a copy is made.
    QTest::newRow("no tag, negative length")
        << Headers{{"content-length", "-1"}} << unknown << none;
    QTest::newRow("length with a unit") << Headers{{"content-length", "12 MB"}} << unknown << none;
    QTest::newRow("signed length") << Headers{{"content-length", "+12"}} << unknown << none;
    // The value is above the largest qint64, 9223372036854775807, and must come out as unknown,
    // not wrapped or clamped.
    QTest::newRow("length out of range")
        << Headers{{"content-length", "99999999999999999999"}} << unknown << none;
    // Zero is a known length and an empty tag is a present one, so both optionals hold a value,
    // unlike in the rows with a header missing.
    QTest::newRow("empty tag, zero length")
        << Headers{{"content-length", "0"}, {"etag", "\"\""}} << std::optional<qint64>(0)
        << std::optional<QString>(QString());
}

void TstR2ClientObjects::headHeaders()
{
    QFETCH(Headers, headers);
    QFETCH(std::optional<qint64>, length);
    QFETCH(std::optional<QString>, etag);
    HttpResponse response;
    response.status = 200;
    response.headers = headers;
    // The head is built straight from a response, without a server. Header names are lower case
    // here; headRequestGoesToTheEncodedPath sends them in mixed case and expects the same fields
    // to be filled.
    const ObjectHead head = ObjectHead::from(response);
    QCOMPARE(head.contentLength, length);
    QCOMPARE(head.etag, etag);
    // No row sends these two headers, so they must be unset, not set to an empty string.
    QVERIFY(!head.contentType);
    QVERIFY(!head.lastModified);
}

void TstR2ClientObjects::headRequestGoesToTheEncodedPath()
{
    FaultServer server;
    FaultServer::Reply reply = FaultServer::Reply::status(200, {}, "text/plain; charset=utf-8");
    // A reply to HEAD may announce the length of a body that it does not carry. The client must
    // report 1048576 without waiting for that many bytes.
    reply.headers += Headers{{"Last-Modified", "Wed, 01 Jan 2025 10:00:00 GMT"},
                             {"ETag", "\"abc\""},
                             {"Content-Length", "1048576"}};
    server.enqueue(reply);

    const ObjectHead head =
        faultClient(server)->headObject(QStringLiteral("media"), QStringLiteral("docs/a b.txt"));
    QCOMPARE(head.contentLength, qint64(1048576));
    QCOMPARE(head.contentType, QStringLiteral("text/plain; charset=utf-8"));
    QCOMPARE(head.etag, QStringLiteral("abc"));
    QCOMPARE(head.lastModified, QStringLiteral("Wed, 01 Jan 2025 10:00:00 GMT"));
    const QList<FaultServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("HEAD"));
    // The space is encoded as %20, while the slash inside the key stays a path separator.
    QCOMPARE(requests[0].target, QByteArray("/media/docs/a%20b.txt"));
    QVERIFY(requests[0].body.isEmpty());
}

void TstR2ClientObjects::headRefusalsAndRetries()
{
    {
        // An error document in a 404 is not read: still badResponse, after one request.
        FaultServer server;
        server.enqueue(FaultServer::Reply::status(404, kNoSuchKey));
        QVERIFY(!faultClient(server)->objectExists(QStringLiteral("b"), QStringLiteral("k")));
        QCOMPARE(server.requests().size(), 1);
    }
    {
        FaultServer server;
        // A 403 does not tell whether the key exists, so objectExists must throw instead of
        // answering true or false. It is also final: one request, no retry.
        server.enqueue(FaultServer::Reply::status(403));
        try {
            faultClient(server)->objectExists(QStringLiteral("b"), QStringLiteral("k"));
            QFAIL("a forbidden key counted as free or taken");
        } catch (const S3Error &e) {
            QCOMPARE(e.kind(), S3Error::Kind::BadResponse);
            QCOMPARE(e.httpStatus(), 403);
        }
        QCOMPARE(server.requests().size(), 1);
    }
    {
        FaultServer server;
        // With nothing queued, the fallback answers each attempt. A 503 is worth repeating, and
        // the four requests are the first try and three retries.
        server.setFallback(FaultServer::Reply::status(503));
        QVERIFY_THROWS_EXCEPTION(
            S3Error, faultClient(server)->headObject(QStringLiteral("b"), QStringLiteral("k")));
        QCOMPARE(server.requests().size(), 4);
    }
}

void TstR2ClientObjects::folderMarkerIsAZeroByteObject()
{
    const auto client = m_moto.client();
    client->createFolder(m_bucket, QStringLiteral("new folder/2024"));
    client->createFolder(m_bucket, QStringLiteral("new folder/2025/"));
    // With "/" as delimiter, a key such as "new folder/2024/" is folded into a common prefix. Had
    // createFolder not added the slash to its first argument, "new folder/2024" would be listed as
    // an object and be missing here.
    const ObjectPage page = client->listObjects(m_bucket, QStringLiteral("new folder/"),
                                                QStringLiteral("/"), std::nullopt, 1000);
    QCOMPARE(page.commonPrefixes, (QList<QString>{QStringLiteral("new folder/2024/"),
                                                  QStringLiteral("new folder/2025/")}));
    QCOMPARE(client->headObject(m_bucket, QStringLiteral("new folder/2024/")).contentLength,
             qint64(0));
}

void TstR2ClientObjects::folderMarkerPaths_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("no slash") << QStringLiteral("photos/2024") << QByteArray("/media/photos/2024/");
    QTest::newRow("slash") << QStringLiteral("photos/2024/") << QByteArray("/media/photos/2024/");
    // A slash is added only where the prefix does not end in one, and existing slashes are not
    // collapsed: "a//" stays as it is, while the empty prefix becomes the key "/".
    QTest::newRow("double slash") << QStringLiteral("a//") << QByteArray("/media/a//");
    QTest::newRow("empty") << QString() << QByteArray("/media//");
    QTest::newRow("space") << QStringLiteral("new folder") << QByteArray("/media/new%20folder/");
    QTest::newRow("non-ASCII") << QStringLiteral("café") << QByteArray("/media/caf%C3%A9/");
}

void TstR2ClientObjects::folderMarkerPaths()
{
    QFETCH(QString, prefix);
    QFETCH(QByteArray, target);
    FaultServer server;
    server.enqueue(FaultServer::Reply::status(200));
    faultClient(server)->createFolder(QStringLiteral("media"), prefix);
    // If no request came, value(0) gives a default-constructed one, so the comparisons fail
    // instead of an index going out of range.
    const FaultServer::Request request = server.requests().value(0);
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target, target);
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.headers.contains("content-type"));
}

void TstR2ClientObjects::deleteRemovesTheObject()
{
    m_moto.putObject(m_bucket, QStringLiteral("docs/gone.txt"), "x");
    const auto client = m_moto.client();
    client->deleteObject(m_bucket, QStringLiteral("docs/gone.txt"));
    QVERIFY(!client->objectExists(m_bucket, QStringLiteral("docs/gone.txt")));
    // Deleting a key that is not there is no error.
    client->deleteObject(m_bucket, QStringLiteral("docs/gone.txt"));

    // Unlike a HEAD, a failed DELETE can carry an error document. The exception is therefore of
    // kind Service with the S3 code, where headOfAMissingObjectIsBadResponse404 gets BadResponse
    // for the same status.
    try {
        client->deleteObject(TestServices::uniqueName(QStringLiteral("nobucket")),
                             QStringLiteral("k"));
        QFAIL("a delete in a missing bucket succeeded");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::Service);
        QCOMPARE(e.code(), QStringLiteral("NoSuchBucket"));
        QCOMPARE(e.httpStatus(), 404);
    }
}

void TstR2ClientObjects::deleteTakesAnySuccessStatus()
{
    FaultServer server;
    // A 204 comes without a body, and deleteObject must return normally without looking for a
    // document in it.
    server.enqueue(FaultServer::Reply::status(204));
    faultClient(server)->deleteObject(QStringLiteral("media"), QStringLiteral("docs/a.txt"));
    const FaultServer::Request request = server.requests().value(0);
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.target, QByteArray("/media/docs/a.txt"));
    QVERIFY(request.body.isEmpty());
}

// These tests need no GUI, so a QCoreApplication is enough. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstR2ClientObjects)
#include "tst_r2clientobjects.moc"
