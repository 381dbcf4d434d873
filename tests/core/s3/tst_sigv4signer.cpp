#include "core/s3/sigv4signer.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// The published AWS Signature Version 4 examples for S3 all use these inputs.
const S3Credentials kExampleCredentials{QStringLiteral("AKIAIOSFODNN7EXAMPLE"),
                                        QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY")};
const QString kExampleHost = QStringLiteral("examplebucket.s3.amazonaws.com");
const QString kEmptyHash =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

QDateTime exampleDate()
{
    return QDateTime(QDate(2013, 5, 24), QTime(0, 0), Qt::UTC);
}

SigV4Signer exampleSigner()
{
    return SigV4Signer(kExampleCredentials, QStringLiteral("us-east-1"), QStringLiteral("s3"));
}

QString authorizationPart(const QString &authorization, const QString &label)
{
    for (const QString &part : authorization.split(QLatin1String(", "))) {
        const qsizetype at = part.indexOf(label + QLatin1Char('='));
        if (at >= 0)
            return part.mid(at + label.size() + 1);
    }
    return QString();
}

struct Request
{
    QString method = QStringLiteral("GET");
    QString path = QStringLiteral("/");
    QueryItems query;
    HeaderMap headers;
    QString bodyHash = kEmptyHash;
    QDateTime date = exampleDate();
};

HeaderMap sign(const Request &request, const SigV4Signer &signer = exampleSigner())
{
    return signer.signedHeaders(request.method, kExampleHost, request.path, request.query,
                                request.headers, request.bodyHash, request.date);
}

} // namespace

class TstSigV4Signer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reproducesThePublishedHeaderSignatures_data();
    void reproducesThePublishedHeaderSignatures();
    void reproducesThePublishedPresignedURL();
    void keepsRegionAndServiceAsGiven();
    void returnsTheCallersHeadersWithTheSigningOnes();
    void signsTheUnsignedPayloadLiteral();
    void signatureFollowsTheDate();
    void encodesQueryStrings_data();
    void encodesQueryStrings();
    void encodesPaths_data();
    void encodesPaths();
    void presignedQueryKeysComeInOrderWithTheSignatureLast();
    void presignedURLEncodesTheKeyInItsPath();
    void signsAnyExpiryUnchanged_data();
    void signsAnyExpiryUnchanged();
    void presignedURLIsAbsentForAHostThatIsNotOne_data();
    void presignedURLIsAbsentForAHostThatIsNotOne();
    void hashesAndFormatsDates();
};

// The extra headers are written the way callers may write them (capitals, blanks around and
// inside values): only the canonical form reproduces the published signatures.
void TstSigV4Signer::reproducesThePublishedHeaderSignatures_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QueryItems>("query");
    QTest::addColumn<HeaderMap>("headers");
    QTest::addColumn<QString>("bodyHash");
    QTest::addColumn<QString>("signedHeaderNames");
    QTest::addColumn<QString>("signature");

    QTest::newRow("GET object with range")
        << "GET"
        << "/test.txt" << QueryItems{}
        << HeaderMap{{QStringLiteral("Range"), QStringLiteral(" \tbytes=0-9 ")}} << kEmptyHash
        << "host;range;x-amz-content-sha256;x-amz-date"
        << "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41";
    QTest::newRow("PUT object")
        << "PUT"
        << "/test$file.text" << QueryItems{}
        << HeaderMap{{QStringLiteral("Date"), QStringLiteral("Fri,  24 May\t2013 00:00:00   GMT")},
                     {QStringLiteral("x-amz-storage-class"), QStringLiteral("REDUCED_REDUNDANCY")}}
        << SigV4Signer::sha256Hex("Welcome to Amazon S3.")
        << "date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class"
        << "98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd";
    QTest::newRow("GET bucket lifecycle")
        << "GET"
        << "/" << QueryItems{{QStringLiteral("lifecycle"), std::nullopt}} << HeaderMap{}
        << kEmptyHash << "host;x-amz-content-sha256;x-amz-date"
        << "fea454ca298b7da1c68078a5d1bdbfbbe0d65c699e0f91ac7a200a0136783543";
    QTest::newRow("GET list objects")
        << "GET"
        << "/"
        << QueryItems{{QStringLiteral("prefix"), QStringLiteral("J")},
                      {QStringLiteral("max-keys"), QStringLiteral("2")}}
        << HeaderMap{} << kEmptyHash << "host;x-amz-content-sha256;x-amz-date"
        << "34b48302e7b5fa45bde8084f4b7868a86f0a534bc59db6670ed5711ef69dc6f7";
}

void TstSigV4Signer::reproducesThePublishedHeaderSignatures()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QueryItems, query);
    QFETCH(HeaderMap, headers);
    QFETCH(QString, bodyHash);
    QFETCH(QString, signedHeaderNames);
    QFETCH(QString, signature);

    const HeaderMap signedHeaders = sign({method, path, query, headers, bodyHash, exampleDate()});
    QCOMPARE(
        signedHeaders.value(QStringLiteral("Authorization")),
        QStringLiteral("AWS4-HMAC-SHA256 "
                       "Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, ") +
            QStringLiteral("SignedHeaders=") + signedHeaderNames + QStringLiteral(", Signature=") +
            signature);
    QCOMPARE(signedHeaders.value(QStringLiteral("x-amz-date")), QStringLiteral("20130524T000000Z"));
    QCOMPARE(signedHeaders.value(QStringLiteral("x-amz-content-sha256")), bodyHash);
}

void TstSigV4Signer::reproducesThePublishedPresignedURL()
{
    const auto url = exampleSigner().presignedURL(kExampleHost, QStringLiteral("/test.txt"), {},
                                                  86400, exampleDate());
    QVERIFY(url);
    QCOMPARE(
        url->toString(QUrl::FullyEncoded),
        QStringLiteral(
            "https://examplebucket.s3.amazonaws.com/test.txt"
            "?X-Amz-Algorithm=AWS4-HMAC-SHA256"
            "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
            "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
            "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404"));
}

void TstSigV4Signer::keepsRegionAndServiceAsGiven()
{
    const SigV4Signer signer(kExampleCredentials, QStringLiteral("auto"), QStringLiteral("s3"));
    QCOMPARE(signer.credentials(), kExampleCredentials);
    QCOMPARE(signer.region(), QStringLiteral("auto"));
    QCOMPARE(signer.service(), QStringLiteral("s3"));
    QVERIFY(sign({}, signer)
                .value(QStringLiteral("Authorization"))
                .contains(QLatin1String("/20130524/auto/s3/aws4_request, ")));
}

void TstSigV4Signer::returnsTheCallersHeadersWithTheSigningOnes()
{
    Request request;
    request.headers = {{QStringLiteral("Content-MD5"), QStringLiteral("  abc==  ")},
                       {QStringLiteral("Host"), QStringLiteral("elsewhere.example")},
                       {QStringLiteral("X-Amz-Date"), QStringLiteral("19700101T000000Z")}};
    const HeaderMap headers = sign(request);

    QCOMPARE(headers.keys(),
             QStringList({QStringLiteral("Authorization"), QStringLiteral("Content-MD5"),
                          QStringLiteral("x-amz-content-sha256"), QStringLiteral("x-amz-date")}));
    QCOMPARE(headers.value(QStringLiteral("Content-MD5")), QStringLiteral("  abc==  "));
    QCOMPARE(headers.value(QStringLiteral("x-amz-date")), QStringLiteral("20130524T000000Z"));
    const QString authorization = headers.value(QStringLiteral("Authorization"));
    QCOMPARE(authorizationPart(authorization, QStringLiteral("SignedHeaders")),
             QStringLiteral("content-md5;host;x-amz-content-sha256;x-amz-date"));

    // The signed host is the argument, not the caller's stray Host header.
    request.headers.remove(QStringLiteral("Host"));
    QCOMPARE(sign(request).value(QStringLiteral("Authorization")), authorization);
}

void TstSigV4Signer::signsTheUnsignedPayloadLiteral()
{
    Request request;
    request.bodyHash = QStringLiteral("UNSIGNED-PAYLOAD");
    const HeaderMap headers = sign(request);
    QCOMPARE(headers.value(QStringLiteral("x-amz-content-sha256")),
             QStringLiteral("UNSIGNED-PAYLOAD"));
    QVERIFY(headers.value(QStringLiteral("Authorization")) !=
            sign({}).value(QStringLiteral("Authorization")));
}

void TstSigV4Signer::signatureFollowsTheDate()
{
    const Request request;
    const HeaderMap first = sign(request);
    QCOMPARE(sign(request), first);

    Request oneSecondLater = request;
    oneSecondLater.date = request.date.addSecs(1);
    const HeaderMap later = sign(oneSecondLater);
    QCOMPARE(later.value(QStringLiteral("x-amz-date")), QStringLiteral("20130524T000001Z"));
    const QString authorization = first.value(QStringLiteral("Authorization"));
    const QString laterAuthorization = later.value(QStringLiteral("Authorization"));
    QCOMPARE(authorizationPart(laterAuthorization, QStringLiteral("Credential")),
             authorizationPart(authorization, QStringLiteral("Credential")));
    QVERIFY(authorizationPart(laterAuthorization, QStringLiteral("Signature")) !=
            authorizationPart(authorization, QStringLiteral("Signature")));

    Request nextDay = request;
    nextDay.date = request.date.addDays(1);
    QCOMPARE(authorizationPart(sign(nextDay).value(QStringLiteral("Authorization")),
                               QStringLiteral("Credential")),
             QStringLiteral("AKIAIOSFODNN7EXAMPLE/20130525/us-east-1/s3/aws4_request"));

    // A time given in another zone signs as the same instant.
    Request elsewhere = request;
    elsewhere.date = request.date.toOffsetFromUtc(7200);
    QCOMPARE(sign(elsewhere), first);
}

void TstSigV4Signer::encodesQueryStrings_data()
{
    QTest::addColumn<QueryItems>("items");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no items") << QueryItems{} << "";
    QTest::newRow("flag and empty value")
        << QueryItems{{QStringLiteral("uploads"), std::nullopt},
                      {QStringLiteral("delete"), QStringLiteral("")}}
        << "delete=&uploads=";
    QTest::newRow("same name ordered by value")
        << QueryItems{{QStringLiteral("a"), QStringLiteral("2")},
                      {QStringLiteral("b"), QStringLiteral("0")},
                      {QStringLiteral("a"), QStringLiteral("1")}}
        << "a=1&a=2&b=0";
    QTest::newRow("sorted by encoded name")
        << QueryItems{{QStringLiteral("prefix"), QStringLiteral("J")},
                      {QStringLiteral("max-keys"), QStringLiteral("2")},
                      {QStringLiteral("X-Amz-Date"), QStringLiteral("d")},
                      {QStringLiteral("X-Amz-Algorithm"), QStringLiteral("a")}}
        << "X-Amz-Algorithm=a&X-Amz-Date=d&max-keys=2&prefix=J";
    QTest::newRow("reserved characters")
        << QueryItems{{QStringLiteral("prefix"), QStringLiteral("a b+c#d/e=f&g")}}
        << "prefix=a%20b%2Bc%23d%2Fe%3Df%26g";
    QTest::newRow("unreserved kept")
        << QueryItems{{QStringLiteral("k-_.~"), QStringLiteral("AZaz09-_.~")}}
        << "k-_.~=AZaz09-_.~";
    QTest::newRow("non-ASCII as UTF-8 bytes")
        << QueryItems{{QStringLiteral("prefix"), QStringLiteral("Grüße/日本")}}
        << "prefix=Gr%C3%BC%C3%9Fe%2F%E6%97%A5%E6%9C%AC";
    QTest::newRow("percent encoded once")
        << QueryItems{{QStringLiteral("continuation-token"), QStringLiteral("a%2F")}}
        << "continuation-token=a%252F";
}

void TstSigV4Signer::encodesQueryStrings()
{
    QFETCH(QueryItems, items);
    QFETCH(QString, expected);
    QCOMPARE(SigV4Signer::canonicalQueryString(items), expected);
}

void TstSigV4Signer::encodesPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("slashes kept") << "/bucket/a/b/"
                                  << "/bucket/a/b/";
    QTest::newRow("space plus hash") << "/b/a b+c#d"
                                     << "/b/a%20b%2Bc%23d";
    QTest::newRow("non-ASCII") << "/b/é€.txt"
                               << "/b/%C3%A9%E2%82%AC.txt";
    QTest::newRow("reserved") << "/b/x?y=z&w;v:u@t%"
                              << "/b/x%3Fy%3Dz%26w%3Bv%3Au%40t%25";
    QTest::newRow("unreserved") << "/AZaz09-_.~"
                                << "/AZaz09-_.~";
}

void TstSigV4Signer::encodesPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(SigV4Signer::encodePath(path), expected);
}

void TstSigV4Signer::presignedQueryKeysComeInOrderWithTheSignatureLast()
{
    const auto url = exampleSigner().presignedURL(
        kExampleHost, QStringLiteral("/test.txt"),
        {{QStringLiteral("response-content-type"), QStringLiteral("text/plain")}}, 3600,
        exampleDate());
    QVERIFY(url);
    const auto items = QUrlQuery(*url).queryItems(QUrl::FullyEncoded);
    QStringList keys;
    for (const auto &[key, value] : items)
        keys << key;
    QCOMPARE(
        keys,
        QStringList({QStringLiteral("X-Amz-Algorithm"), QStringLiteral("X-Amz-Credential"),
                     QStringLiteral("X-Amz-Date"), QStringLiteral("X-Amz-Expires"),
                     QStringLiteral("X-Amz-SignedHeaders"), QStringLiteral("response-content-type"),
                     QStringLiteral("X-Amz-Signature")}));
    QCOMPARE(items.at(3).second, QStringLiteral("3600"));
    QCOMPARE(items.at(4).second, QStringLiteral("host"));
    QCOMPARE(items.at(5).second, QStringLiteral("text%2Fplain"));
    QCOMPARE(items.at(6).second.size(), 64);
}

void TstSigV4Signer::presignedURLEncodesTheKeyInItsPath()
{
    const auto url = exampleSigner().presignedURL(QStringLiteral("abc.r2.cloudflarestorage.com"),
                                                  QStringLiteral("/bucket/dir/a b+c#d é.txt"), {},
                                                  3600, exampleDate());
    QVERIFY(url);
    QCOMPARE(url->path(QUrl::FullyEncoded),
             QStringLiteral("/bucket/dir/a%20b%2Bc%23d%20%C3%A9.txt"));
    QCOMPARE(url->host(), QStringLiteral("abc.r2.cloudflarestorage.com"));
    QVERIFY(!url->hasFragment());
}

void TstSigV4Signer::signsAnyExpiryUnchanged_data()
{
    QTest::addColumn<qint64>("expires");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-5);
    QTest::newRow("beyond seven days") << qint64(604801);
}

void TstSigV4Signer::signsAnyExpiryUnchanged()
{
    QFETCH(qint64, expires);
    const auto url = exampleSigner().presignedURL(kExampleHost, QStringLiteral("/test.txt"), {},
                                                  expires, exampleDate());
    QVERIFY(url);
    QCOMPARE(QUrlQuery(*url).queryItemValue(QStringLiteral("X-Amz-Expires")),
             QString::number(expires));
}

// A host that would make the link point somewhere else than the host that was signed.
void TstSigV4Signer::presignedURLIsAbsentForAHostThatIsNotOne_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("space") << "exa mple.com";
    QTest::newRow("fragment") << "evil.example#";
    QTest::newRow("user info") << "user@evil.example";
    QTest::newRow("path") << "evil.example/x";
    QTest::newRow("empty") << "";
}

void TstSigV4Signer::presignedURLIsAbsentForAHostThatIsNotOne()
{
    QFETCH(QString, host);
    QVERIFY(!exampleSigner().presignedURL(host, QStringLiteral("/b/k"), {}, 3600, exampleDate()));
}

void TstSigV4Signer::hashesAndFormatsDates()
{
    QCOMPARE(SigV4Signer::sha256Hex({}), kEmptyHash);
    QCOMPARE(SigV4Signer::sha256Hex("Welcome to Amazon S3."),
             QStringLiteral("44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072"));
    QCOMPARE(SigV4Signer::amzDate(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59, 999), Qt::UTC)),
             QStringLiteral("20250131T235959Z"));
    QCOMPARE(SigV4Signer::amzDate(
                 QDateTime(QDate(2025, 2, 1), QTime(1, 2, 3), Qt::OffsetFromUTC, 3 * 3600)),
             QStringLiteral("20250131T220203Z"));
}

QTEST_GUILESS_MAIN(TstSigV4Signer)
#include "tst_sigv4signer.moc"
