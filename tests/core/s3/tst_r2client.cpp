/*
 * Runs R2Client against a moto server: listing, paging, folding at a delimiter, unusual key names,
 * concurrent use, pre-signed links and request signatures. Most tests fill a bucket through the
 * fixture m_moto and read it back through a client from that same fixture. The fixture is shared
 * by the whole class, so buckets get unique names and no test relies on what another left behind.
 * The signature tests build their own client for a separate server that checks credentials, and
 * the last test needs no server at all.
 */
#include "core/net/httptransport.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/motofixture.h"
#include "support/testservices.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

// The client against a real S3 server (moto) on loopback.
class TstR2Client : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsBucketsWithCreationDates();
    void pagesThroughMoreThanOneThousandKeys();
    void foldsFoldersAtTheDelimiterAndLeavesOutTheFolderMarker();
    void keysWithSpecialCharactersRoundTrip();
    void keysWithControlCharactersRoundTrip();
    void oneClientServesManyOperationsAtOnce();
    void presignedLinkLeadsToTheObject();
    void rightSignatureIsAccepted();
    void wrongSignatureIsRefused();
    void invalidAccountHostFailsBeforeSending();

private:
    MotoFixture m_moto;
};

void TstR2Client::listsBucketsWithCreationDates()
{
    const QString first = TestServices::uniqueName(QStringLiteral("list-a"));
    const QString second = TestServices::uniqueName(QStringLiteral("list-b"));
    m_moto.createBucket(first);
    m_moto.createBucket(second);

    const QList<Bucket> buckets = m_moto.client()->listBuckets();
    // The server may hold buckets of other tests, so only the two made here are counted and
    // checked.
    int found = 0;
    for (const Bucket &bucket : buckets) {
        if (bucket.name != first && bucket.name != second)
            continue;
        ++found;
        QVERIFY(bucket.creationDate.has_value());
        // The absolute difference allows the date to lie up to five minutes to either side of the
        // local clock.
        QVERIFY(qAbs(bucket.creationDate->secsTo(QDateTime::currentDateTimeUtc())) < 300);
    }
    QCOMPARE(found, 2);
}

void TstR2Client::pagesThroughMoreThanOneThousandKeys()
{
    const QString bucket = TestServices::uniqueName(QStringLiteral("paging"));
    m_moto.createBucket(bucket);
    QStringList keys;
    // Padding to five digits, item-00000 to item-01233, makes name order equal number order. The
    // final comparison can then use the keys unsorted, which also checks the order across the page
    // border.
    for (int i = 0; i < 1234; ++i)
        keys.append(QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0')));
    m_moto.putObjects(bucket, keys);

    const auto client = m_moto.client();
    QStringList listed;
    // Empty for the first request; afterwards it holds the token of the page before.
    std::optional<QString> token;
    int pages = 0;
    do {
        const ObjectPage page = client->listObjects(bucket, {}, std::nullopt, token, 1000);
        ++pages;
        for (const S3Object &object : page.objects)
            listed.append(object.key);
        // 1234 keys at 1000 a page give one truncated page and a last one of 234. A second
        // truncated page fails here, so the loop cannot run on forever.
        QCOMPARE(page.isTruncated, pages == 1);
        token = page.nextContinuationToken;
        if (!page.isTruncated)
            break;
        // Going on without a token would ask for the first page again.
        QVERIFY(token.has_value());
    } while (true);

    QCOMPARE(pages, 2);
    QCOMPARE(listed, keys);
}

void TstR2Client::foldsFoldersAtTheDelimiterAndLeavesOutTheFolderMarker()
{
    const QString bucket = TestServices::uniqueName(QStringLiteral("folders"));
    m_moto.createBucket(bucket);
    m_moto.putObjects(bucket, {QStringLiteral("photos/"), QStringLiteral("photos/a.jpg"),
                               QStringLiteral("photos/2024/b.jpg"),
                               QStringLiteral("photos/2025/c.jpg"), QStringLiteral("top.txt")});
    const auto client = m_moto.client();

    const ObjectPage root =
        client->listObjects(bucket, {}, QStringLiteral("/"), std::nullopt, 1000);
    // The four keys that start with "photos/" collapse into one prefix, which leaves top.txt as
    // the only object.
    QCOMPARE(root.commonPrefixes, QStringList{QStringLiteral("photos/")});
    QCOMPARE(root.objects.size(), 1);
    QCOMPARE(root.objects.first().key, QStringLiteral("top.txt"));

    const ObjectPage photos = client->listObjects(bucket, QStringLiteral("photos/"),
                                                  QStringLiteral("/"), std::nullopt, 1000);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(photos.commonPrefixes,
             (QStringList{QStringLiteral("photos/2024/"), QStringLiteral("photos/2025/")}));
    QCOMPARE(photos.objects.size(), 1); // the marker "photos/" is not its own child
    QCOMPARE(photos.objects.first().key, QStringLiteral("photos/a.jpg"));
    QVERIFY(!photos.isTruncated);
}

void TstR2Client::keysWithSpecialCharactersRoundTrip()
{
    const QString bucket = TestServices::uniqueName(QStringLiteral("keys"));
    m_moto.createBucket(bucket);
    const QStringList keys = {QStringLiteral("a b/c d.txt"), QStringLiteral("plus+sign.txt"),
                              QStringLiteral("hash#tag.txt"),
                              QStringLiteral("ünïcødé/ファイル.txt"),
                              QStringLiteral("eq=amp&q?.txt")};
    // Each object holds its own key as UTF-8, so the size reported in the listing can be checked
    // from the key alone.
    for (const QString &key : keys)
        m_moto.putObject(bucket, key, key.toUtf8());

    const ObjectPage page =
        m_moto.client()->listObjects(bucket, {}, std::nullopt, std::nullopt, 1000);
    QStringList listed;
    for (const S3Object &object : page.objects) {
        listed.append(object.key);
        // Sizes count bytes, not characters: "ファイル" is four characters but twelve bytes.
        QCOMPARE(object.size, object.key.toUtf8().size());
        QVERIFY(!object.etag.isEmpty());
        // S3 sends an ETag in double quotes; the client hands it out without them.
        QVERIFY(!object.etag.contains(QLatin1Char('"')));
    }
    QStringList expected = keys;
    // Both lists are sorted the same way because QString orders by UTF-16 units, which need not
    // match the server's order.
    expected.sort();
    listed.sort();
    QCOMPARE(listed, expected);

    // Here the non-ASCII text travels in the request, as the prefix, and must still match the
    // stored key.
    const ObjectPage prefixed = m_moto.client()->listObjects(
        bucket, QStringLiteral("ünïcødé/"), QStringLiteral("/"), std::nullopt, 1000);
    QCOMPARE(prefixed.objects.size(), 1);
    QCOMPARE(prefixed.objects.first().key, QStringLiteral("ünïcødé/ファイル.txt"));
}

void TstR2Client::keysWithControlCharactersRoundTrip()
{
    // XML cannot carry U+0001, and its parsers turn a CR into an LF: only encoded names survive.
    const QString bucket = TestServices::uniqueName(QStringLiteral("controls"));
    m_moto.createBucket(bucket);
    // The folder name holds a CR too, so a common prefix needs the same decoding as an object key,
    // and it must work again when sent back as a prefix.
    const QString folder = QStringLiteral("folder\r/");
    const QStringList rootKeys = {
        QStringLiteral("carriage\rreturn.txt"), QStringLiteral("line\nfeed.txt"),
        QStringLiteral("crlf\r\n.txt"),         QStringLiteral("tab\there.txt"),
        QStringLiteral("one\u0001.txt"),        QStringLiteral("xml <&>\"' specials.txt"),
        QStringLiteral("plus+ %25 space.txt")};
    const QStringList keys = rootKeys + QStringList{folder + QStringLiteral("in\u0001side.txt")};
    for (const QString &key : keys)
        m_moto.postObject(bucket, key, key.toUtf8());
    const auto client = m_moto.client();

    const ObjectPage root =
        client->listObjects(bucket, {}, QStringLiteral("/"), std::nullopt, 1000);
    QCOMPARE(root.commonPrefixes, QStringList{folder});
    QStringList listed;
    for (const S3Object &object : root.objects)
        listed.append(object.key);
    QStringList expected = rootKeys;
    expected.sort();
    // Only the expected list is sorted: these keys are all ASCII, so QString order equals byte
    // order, and the listing has to arrive in it.
    QCOMPARE(listed, expected);
    const ObjectPage inside =
        client->listObjects(bucket, folder, QStringLiteral("/"), std::nullopt, 1000);
    QCOMPARE(inside.objects.size(), 1);
    QCOMPARE(inside.objects.first().key, keys.last());

    QTemporaryDir downloads;
    QVERIFY(downloads.isValid());
    // Files are named by index, which keeps slashes and control characters out of the local path.
    // Of the eight keys, the two that hold an LF are skipped and six are downloaded.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // moto can serve no key holding LF, its routes match none in a path.
        if (keys[i].contains(QLatin1Char('\n')))
            continue;
        const QString path =
            client->download(bucket, keys[i], downloads.filePath(QString::number(i)),
                             R2Client::ExistingFilePolicy::keepBoth);
        // The file is opened at the path that download() returned, not at the one that was asked
        // for.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), keys[i].toUtf8());
    }

    // The delete covers the LF keys as well. Had any name been sent in an altered form, its object
    // would remain and the listing would not be empty.
    client->deleteObjects(bucket, keys);
    QVERIFY(client->listObjects(bucket, {}, std::nullopt, std::nullopt, 1000).objects.isEmpty());
}

void TstR2Client::oneClientServesManyOperationsAtOnce()
{
    const QString bucket = TestServices::uniqueName(QStringLiteral("together"));
    m_moto.createBucket(bucket);
    m_moto.putObjects(bucket, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    const auto client = m_moto.client();
    // The workers only count good answers; the comparison is made in the test's own thread after
    // the joins. The counter is atomic because twelve threads raise it.
    std::atomic<int> listed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                if (client->listObjects(bucket, {}, std::nullopt, std::nullopt, 1000)
                        .objects.size() == 3)
                    ++listed;
            }
        });
    }
    // The lambdas hold references to local variables, so every thread has to end before the
    // function does.
    for (std::thread &thread : threads)
        thread.join();
    // 12 threads times 10 listings; one wrong answer makes the count fall short.
    QCOMPARE(listed.load(), 120);
}

void TstR2Client::presignedLinkLeadsToTheObject()
{
    // moto does not check pre-signed signatures (the published vectors prove those); this proves
    // the link's path and query reach the object whatever its key holds.
    const QString bucket = TestServices::uniqueName(QStringLiteral("links"));
    const QString key = QStringLiteral("dir/a b+c#d ü.txt");
    m_moto.createBucket(bucket);
    m_moto.putObject(bucket, key, "linked bytes");

    const std::optional<QUrl> link = m_moto.client()->presignedURL(bucket, key, 3600);
    QVERIFY(link.has_value());
    // The fully encoded form is what goes over the wire; a more readable form could decode the
    // very escapes under test.
    const QString text = link->toString(QUrl::FullyEncoded);
    // The slash in the key stays a path separator, while space, plus, hash and ü become %20, %2B,
    // %23 and %C3%BC. A bare # would cut the link off there, and a bare + could be read as a
    // space.
    QVERIFY2(text.contains(QStringLiteral("/dir/a%20b%2Bc%23d%20%C3%BC.txt?X-Amz-Algorithm=")),
             qPrintable(text));
    QVERIFY(text.contains(
        QStringLiteral("&X-Amz-Expires=3600&X-Amz-SignedHeaders=host&X-Amz-Signature=")));

    // Sent through the plain transport without a client or credentials, so the link alone has to
    // give access to the object.
    HttpRequest request;
    request.method = "GET";
    request.url = text.toUtf8();
    const HttpResponse response = HttpTransport().perform(request, {});
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray("linked bytes"));
}

void TstR2Client::rightSignatureIsAccepted()
{
    const TestServices::AuthMoto moto = TestServices::authMoto();
    // The client is built for an account host, but the URL in the last argument sends its requests
    // to the local server.
    R2Client client(QStringLiteral("acct.r2.cloudflarestorage.com"),
                    {moto.accessKeyID, moto.secretAccessKey},
                    {moto.url, RetryTiming::system(), {}});
    // moto checks the signature of every request in this mode: a list that answers is proof.
    client.listBuckets();
}

void TstR2Client::wrongSignatureIsRefused()
{
    const TestServices::AuthMoto moto = TestServices::authMoto();
    // Same setup as in rightSignatureIsAccepted() except for the secret, so a refusal can only
    // come from the signature.
    R2Client client(QStringLiteral("acct.r2.cloudflarestorage.com"),
                    {moto.accessKeyID, QStringLiteral("not-the-secret")},
                    {moto.url, RetryTiming::system(), {}});
    try {
        client.listBuckets();
        QFAIL("a wrong secret was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::Service);
        QCOMPARE(e.code(), QStringLiteral("SignatureDoesNotMatch"));
        QCOMPARE(e.httpStatus(), 403);
        // The text shown to the user is the service's code, a colon and the service's message.
        QCOMPARE(e.text(), QStringLiteral("SignatureDoesNotMatch: ") + e.message());
        QVERIFY(!e.message().isEmpty());
    }
}

void TstR2Client::invalidAccountHostFailsBeforeSending()
{
    // Without any endpoint override: nothing may leave the machine for such a host.
    R2Client client(QStringLiteral("evil.example#.r2.cloudflarestorage.com"),
                    {QStringLiteral("k"), QStringLiteral("s")},
                    {std::nullopt, RetryTiming::system(), {}});
    // In a URL the # starts a fragment, so this text ends like an account host but would be read
    // as the host evil.example. The constructor stands outside the try: the error is expected from
    // the first operation.
    try {
        client.listBuckets();
        QFAIL("an invalid host was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::InvalidURL);
        QCOMPARE(e.text(), QStringLiteral("Could not build a valid request URL."));
    }
    // Signing a link reports the same bad host with an empty optional, not with an exception.
    QVERIFY(!client.presignedURL(QStringLiteral("b"), QStringLiteral("k"), 3600).has_value());
}

QTEST_GUILESS_MAIN(TstR2Client)
#include "tst_r2client.moc"
