/*
 * Exercises R2Client's bucket calls against two servers. The moto fixture keeps real state and
 * shows what creating, locating and deleting a bucket lead to; a FaultServer gives prepared
 * replies and records requests, which shows the exact bytes sent and how a reply is read. Slots
 * ending in _data fill the rows that the slot of the same name then fetches. The tests that use
 * moto share one fixture, so each works on a bucket name of its own from TestServices::uniqueName.
 */
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "core/s3/sigv4signer.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"

#include <QTest>

// Creating and deleting buckets and reading their location.
class TstR2ClientBuckets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createdBucketIsListedAndDeleted();
    void locationOfABucketWithoutHintIsEmpty();
    void bucketThatHoldsObjectsIsNotDeleted();
    void listedNameThatIsNoBucketNamesNothingElse_data();
    void listedNameThatIsNoBucketNamesNothingElse();
    void createBody_data();
    void createBody();
    void locationReply_data();
    void locationReply();

private:
    // Asks the server anew on each call, so the same check can run before and after a change.
    static bool isListed(const R2Client &client, const QString &name);
    // Lives as long as the test object, so what one test leaves behind may still be listed in the
    // next. Tests look for their own name instead of counting the moto buckets.
    MotoFixture m_moto;
};

bool TstR2ClientBuckets::isListed(const R2Client &client, const QString &name)
{
    for (const Bucket &bucket : client.listBuckets()) {
        if (bucket.name == name)
            return true;
    }
    return false;
}

void TstR2ClientBuckets::createdBucketIsListedAndDeleted()
{
    const auto client = m_moto.client();
    const QString name = TestServices::uniqueName(QStringLiteral("created"));
    // moto takes only the signing region as the location, "auto" for R2's clients: it stands in
    // for R2's hints here. The bodies of the other hints are shown against the fault server.
    client->createBucket(name, QStringLiteral("auto"));
    // Checked before the delete too: otherwise the last check would also pass for a bucket that
    // was never created.
    QVERIFY(isListed(*client, name));
    QCOMPARE(client->bucketLocation(name), std::optional<QString>(QStringLiteral("auto")));
    client->deleteBucket(name);
    QVERIFY(!isListed(*client, name));
}

void TstR2ClientBuckets::locationOfABucketWithoutHintIsEmpty()
{
    const QString name = TestServices::uniqueName(QStringLiteral("unhinted"));
    m_moto.createBucket(name);
    // The server chose the location: an empty element, which is the empty text, not "unknown".
    QCOMPARE(m_moto.client()->bucketLocation(name), std::optional<QString>(QString()));
}

void TstR2ClientBuckets::bucketThatHoldsObjectsIsNotDeleted()
{
    const auto client = m_moto.client();
    const QString name = TestServices::uniqueName(QStringLiteral("full"));
    m_moto.createBucket(name);
    m_moto.putObject(name, QStringLiteral("keep.txt"), "x");
    // QFAIL records a failure and leaves the function, so a delete that wrongly succeeds cannot
    // reach the checks below.
    try {
        client->deleteBucket(name);
        QFAIL("a bucket with objects was deleted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::Service);
        QCOMPARE(e.code(), QStringLiteral("BucketNotEmpty"));
        QCOMPARE(e.httpStatus(), 409);
    }
    // A refused delete must change nothing: a client that emptied the bucket first and then failed
    // would be caught by these two checks.
    QVERIFY(isListed(*client, name));
    QCOMPARE(m_moto.getObject(name, QStringLiteral("keep.txt")), QByteArray("x"));
}

void TstR2ClientBuckets::listedNameThatIsNoBucketNamesNothingElse_data()
{
    QTest::addColumn<QString>("suffix");
    // For a bucket named real this spells real/cat.jpg, the path of the object itself.
    QTest::newRow("an object below it") << QStringLiteral("/cat.jpg");
    // The %1 becomes the bucket's name, so the whole reads real/../real/cat.jpg, which folds to
    // real/cat.jpg once dot segments are resolved.
    QTest::newRow("dot segments") << QStringLiteral("/../%1/cat.jpg");
}

void TstR2ClientBuckets::listedNameThatIsNoBucketNamesNothingElse()
{
    QFETCH(QString, suffix);
    const QString real = TestServices::uniqueName(QStringLiteral("photos"));
    m_moto.createBucket(real);
    m_moto.putObject(real, QStringLiteral("cat.jpg"), "meow");
    // A bucket list (from a proxy, say) that names a "bucket" with a slash: whatever the client
    // does to that bucket must not reach the object its name spells.
    const QString spelled = real + QString(suffix).replace(QStringLiteral("%1"), real);
    FaultServer server;
    server.setUpstream(m_moto.url());
    // What the rule below leaves alone goes on to moto, so a delete that did slip out would really
    // remove the object and the last check would notice.
    server.setFallback(FaultServer::Reply::forward());
    // Only the bucket list is forged; nullopt hands the request to the fallback. The capture is by
    // copy, so the rule owns the name it puts in the reply.
    server.setRule([=](const FaultServer::Request &request) -> std::optional<FaultServer::Reply> {
        if (request.method == "GET" && request.target == "/")
            return FaultServer::Reply::ok("<ListAllMyBucketsResult><Buckets><Bucket><Name>" +
                                          spelled.toUtf8() +
                                          "</Name></Bucket></Buckets></ListAllMyBucketsResult>");
        return std::nullopt;
    });
    const auto client = faultClient(server);
    const QList<Bucket> listed = client->listBuckets();
    QCOMPARE(listed.size(), 1);
    // The listing hands the odd name through unchanged. The refusal comes only when the name is
    // used for a request or a URL.
    QCOMPARE(listed.first().name, spelled);
    try {
        client->deleteBucket(spelled);
        QFAIL("a name that is no bucket was sent");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::InvalidURL);
    }
    // With the same name, presigning reports the refusal as an empty optional where deleteBucket
    // throws.
    QCOMPARE(client->presignedURL(spelled, QString(), 60), std::nullopt);
    QCOMPARE(m_moto.getObject(real, QStringLiteral("cat.jpg")), QByteArray("meow"));
}

void TstR2ClientBuckets::createBody_data()
{
    QTest::addColumn<std::optional<QString>>("hint");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("weur") << std::optional<QString>(QStringLiteral("weur"))
                          << QByteArray("<CreateBucketConfiguration "
                                        "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                                        "<LocationConstraint>weur</LocationConstraint>"
                                        "</CreateBucketConfiguration>");
    // An optional that holds an empty text is treated like no optional at all: neither row sends a
    // body.
    QTest::newRow("empty hint") << std::optional<QString>(QString()) << QByteArray();
    QTest::newRow("no hint") << std::optional<QString>() << QByteArray();
}

void TstR2ClientBuckets::createBody()
{
    QFETCH(std::optional<QString>, hint);
    QFETCH(QByteArray, body);
    FaultServer server;
    server.enqueue(FaultServer::Reply::status(200));
    faultClient(server)->createBucket(QStringLiteral("photos"), hint);
    // If nothing was sent, value(0) gives a default request and the comparisons fail, where
    // indexing an empty list would be invalid.
    const FaultServer::Request request = server.requests().value(0);
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.target, QByteArray("/photos"));
    QCOMPARE(request.body, body);
    QVERIFY(!request.headers.contains("content-type"));
    // The hash must cover the body really sent, and for the rows without a hint that is the hash
    // of zero bytes, not a missing header.
    QCOMPARE(request.headers.value("x-amz-content-sha256"), SigV4Signer::sha256Hex(body).toUtf8());
}

void TstR2ClientBuckets::locationReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<std::optional<QString>>("location");
    // Outer spaces and line breaks are dropped and the case is kept.
    QTest::newRow("padded") << QByteArray("<LocationConstraint>\n  WNAM \n</LocationConstraint>")
                            << std::optional<QString>(QStringLiteral("WNAM"));
    // The root's name does not matter, and only its own text counts: eeur, not eeurx.
    QTest::newRow("any root, children ignored") << QByteArray("<Where>eeur<Extra>x</Extra></Where>")
                                                << std::optional<QString>(QStringLiteral("eeur"));
    QTest::newRow("empty root") << QByteArray("<LocationConstraint/>")
                                << std::optional<QString>(QString());
    // A reply that cannot be parsed gives nullopt, not an exception, and so stays distinct from
    // the empty text of the row above.
    QTest::newRow("not XML") << QByteArray("weur") << std::optional<QString>();
}

void TstR2ClientBuckets::locationReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(std::optional<QString>, location);
    FaultServer server;
    server.enqueue(FaultServer::Reply::ok(reply));
    const std::optional<QString> read = faultClient(server)->bucketLocation(QStringLiteral("b"));
    QCOMPARE(read.has_value(), location.has_value());
    // The word "absent" fills in for a missing value on both sides. The check before it keeps a
    // real location of that spelling from passing as a missing one.
    QCOMPARE(read.value_or(QStringLiteral("absent")), location.value_or(QStringLiteral("absent")));
    QCOMPARE(server.requests().value(0).target, QByteArray("/b?location="));
}

// Provides a QCoreApplication, so Qt's event loop is available without a GUI.
QTEST_GUILESS_MAIN(TstR2ClientBuckets)
#include "tst_r2clientbuckets.moc"
