/*
 * Checks R2Client::deleteObjects, which splits a list of keys into batches and sends each as one
 * signed XML request. The moto tests put objects, delete some and compare what a fresh listing
 * still holds. The fault server tests parse the recorded bodies to see how the keys were divided
 * and what happens once a batch reports failures. The helper keyList makes the numbered keys and
 * keysOf reads a bucket back.
 */
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "core/s3/sigv4signer.h"
#include "core/s3/xmlnode.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"

#include <QCryptographicHash>
#include <QTest>

// Batch deletion: against moto for what is deleted, against the fault server for the requests.
class TstR2ClientDelete : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deletesThousandsOfKeys();
    void deletesExactlyTheListedKeys();
    void batchesOfAThousand();
    void noKeysSendNothing();
    void reportedFailuresStopTheRest();

private:
    static QStringList keyList(int count);
    static QStringList keysOf(const R2Client &client, const QString &bucket);
    MotoFixture m_moto;
};

// The numbers are padded to five digits, so the alphabetical order of the keys equals their
// numeric order: k/00999 comes before k/01000.
QStringList TstR2ClientDelete::keyList(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("k/%1").arg(i, 5, 10, QLatin1Char('0')));
    return keys;
}

// Collects the keys of the whole bucket, not only of the first page, so the result can be compared
// with a complete expected list.
QStringList TstR2ClientDelete::keysOf(const R2Client &client, const QString &bucket)
{
    QStringList keys;
    for (const S3Object &object : client.listEverything(bucket, {}, R2Client::kMaxKeysPerPage))
        keys.append(object.key);
    return keys;
}

void TstR2ClientDelete::deletesThousandsOfKeys()
{
    const QString bucket = TestServices::uniqueName(QStringLiteral("batch"));
    m_moto.createBucket(bucket);
    const QStringList keys = keyList(2500);
    // The extra key is not in the list to delete, so it shows that a batch removes the named keys
    // and not the whole bucket.
    m_moto.putObjects(bucket, keys + QStringList{QStringLiteral("stays")});
    const auto client = m_moto.client();
    client->deleteObjects(bucket, keys);
    QCOMPARE(keysOf(*client, bucket), QStringList{QStringLiteral("stays")});
}

void TstR2ClientDelete::deletesExactlyTheListedKeys()
{
    // A literal carriage return would reach the server's parser as a line feed, and the key with
    // the carriage return would stay.
    const QString bucket = TestServices::uniqueName(QStringLiteral("exact"));
    m_moto.createBucket(bucket);
    // These keys need care inside XML. If the text x&amp;y were sent without escaping its
    // ampersand, the server would read x&y, which is one of the neighbours.
    const QStringList doomed = {QStringLiteral("line\rbreak"),
                                QStringLiteral("tab\there"),
                                QStringLiteral("a&b<c>d"),
                                QStringLiteral("x&amp;y"),
                                QStringLiteral("ünï/ファイル"),
                                QStringLiteral("it's \"q\""),
                                QStringLiteral("start\u0001of heading")};
    // Similar keys that a wrongly encoded name could hit instead. They have to survive, so the
    // test sees a wrong deletion as well as a missing one.
    const QStringList neighbours = {QStringLiteral("line break"), QStringLiteral("x&y"),
                                    QStringLiteral("start of heading")};
    m_moto.putObjects(bucket, doomed + neighbours);
    const auto client = m_moto.client();
    client->deleteObjects(bucket, doomed);
    QStringList left = keysOf(*client, bucket);
    // Both lists are sorted the same way, so the check does not depend on the server's order.
    left.sort();
    QStringList expected = neighbours;
    expected.sort();
    QCOMPARE(left, expected);
}

void TstR2ClientDelete::batchesOfAThousand()
{
    FaultServer server;
    server.setFallback(FaultServer::Reply::ok("<DeleteResult/>"));
    faultClient(server)->deleteObjects(QStringLiteral("b"), keyList(2500));

    const QList<FaultServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 3);
    QList<qsizetype> counts;
    QStringList firstKeys;
    for (const FaultServer::Request &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/b?delete="));
        // Content-MD5 is the base64 of the raw digest, while the SHA-256 header is hex. Both are
        // computed over the body as received, so they must match those exact bytes.
        QCOMPARE(request.headers.value("content-md5"),
                 QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toBase64());
        QCOMPARE(request.headers.value("x-amz-content-sha256"),
                 SigV4Signer::sha256Hex(request.body).toUtf8());
        QVERIFY(request.headers.value("authorization").contains("content-md5;"));
        // Parsed, not compared as text, so the test counts keys without fixing the layout of the
        // XML.
        const auto root = XmlNode::parse(request.body);
        QVERIFY(root);
        const QList<const XmlNode *> objects = root->all(u"Object");
        counts.append(objects.size());
        firstKeys.append(objects.first()->childText(u"Key"));
    }
    // 2500 keys make two full batches and a rest of 500. The first keys show that each batch
    // starts where the one before ended, with no key repeated or skipped.
    QCOMPARE(counts, (QList<qsizetype>{1000, 1000, 500}));
    QCOMPARE(firstKeys, (QStringList{QStringLiteral("k/00000"), QStringLiteral("k/01000"),
                                     QStringLiteral("k/02000")}));
}

// An empty list returns before any request instead of sending a delete without keys.
void TstR2ClientDelete::noKeysSendNothing()
{
    FaultServer server;
    faultClient(server)->deleteObjects(QStringLiteral("b"), {});
    QVERIFY(server.requests().isEmpty());
}

void TstR2ClientDelete::reportedFailuresStopTheRest()
{
    FaultServer server;
    // The first batch succeeds; the second answers 200 but lists two errors in its body, so the
    // status alone must not count as success.
    server.enqueue(FaultServer::Reply::ok("<DeleteResult/>"));
    server.enqueue(FaultServer::Reply::ok(
        "<DeleteResult><Error><Key>k/01005</Key><Code>AccessDenied</Code>"
        "<Message>Access Denied</Message></Error><Error><Key>k/01006</Key>"
        "<Code>AccessDenied</Code><Message>Access Denied</Message></Error></DeleteResult>"));
    // A third batch would be accepted here, so sending one would show up in the request count
    // below.
    server.setFallback(FaultServer::Reply::ok({}));
    try {
        faultClient(server)->deleteObjects(QStringLiteral("b"), keyList(2500));
        QFAIL("a partial delete was taken as success");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::PartialDelete);
        QCOMPARE(e.failed(), 2);
        // The text counts both failures but spells out only the first key and its message.
        QCOMPARE(e.text(),
                 QStringLiteral("2 objects could not be deleted: “k/01005”: Access Denied"));
    }
    QCOMPARE(server.requests().size(), 2);
}

QTEST_GUILESS_MAIN(TstR2ClientDelete)
#include "tst_r2clientdelete.moc"
