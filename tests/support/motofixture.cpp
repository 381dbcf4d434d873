/*
 * Signs S3 requests with SigV4 and sends them straight to the moto server, and also builds
 * R2Client objects aimed at the same URL. The fixture's methods put together a path, query and
 * body and hand them to Connection::send(), which ends the process through qFatal on a status
 * outside 200 to 299, so callers check no errors. Most calls share m_connection; putObjects()
 * gives each thread working on the keys a Connection of its own.
 */
#include "support/motofixture.h"

#include "core/net/httptransport.h"
#include "core/s3/sigv4signer.h"
#include "core/s3/xmlnode.h"
#include "support/testservices.h"

#include <QDateTime>
#include <QtConcurrent/QtConcurrentMap>
#include <QtTest/QTest>

namespace {

const S3Credentials kFixtureCredentials{QStringLiteral("fixture"), QStringLiteral("fixture")};

} // namespace

class MotoFixture::Connection
{
public:
    explicit Connection(QUrl url) : m_url(std::move(url)) {}

    HttpResponse send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                      const QueryItems &query = {},
                      const QString &contentType = QStringLiteral("application/octet-stream"))
    {
        const SigV4Signer signer(kFixtureCredentials, QStringLiteral("us-east-1"),
                                 QStringLiteral("s3"));
        const QString host = m_url.authority();
        HttpRequest request;
        request.method = method;
        // The signer gets the raw path and query below, while the URL is built with the signer's
        // own encoders. Encoding them in another way here could make the signature fail to match.
        QString url = m_url.scheme() + QStringLiteral("://") + host + SigV4Signer::encodePath(path);
        if (!query.isEmpty())
            url += QLatin1Char('?') + SigV4Signer::canonicalQueryString(query);
        request.url = url.toUtf8();
        const HeaderMap headers =
            signer.signedHeaders(QString::fromLatin1(method), host, path, query,
                                 {{QStringLiteral("Content-Type"), contentType}},
                                 SigV4Signer::sha256Hex(body), QDateTime::currentDateTimeUtc());
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
        request.body = body;
        HttpResponse response = m_transport.perform(request, {});
        if (response.status < 200 || response.status > 299) {
            qFatal("moto refused %s %s: %d %s", method.constData(), qPrintable(path),
                   response.status, response.body.constData());
        }
        return response;
    }

private:
    QUrl m_url;
    HttpTransport m_transport;
};

MotoFixture::MotoFixture()
    : m_url(TestServices::moto()), m_connection(std::make_unique<Connection>(m_url))
{}

MotoFixture::~MotoFixture() = default;

std::unique_ptr<R2Client> MotoFixture::client() const
{
    return client(R2Client::PartSizes{});
}

std::unique_ptr<R2Client> MotoFixture::client(R2Client::PartSizes partSizes) const
{
    RetryTiming noPauses{[] { return 1.0; },
                         [](std::chrono::milliseconds, std::stop_token) {
                         }};
    return std::make_unique<R2Client>(QStringLiteral("test-account.r2.cloudflarestorage.com"),
                                      S3Credentials{QStringLiteral("test"), QStringLiteral("test")},
                                      R2Client::Environment{m_url, noPauses, {}}, partSizes);
}

void MotoFixture::createBucket(const QString &bucket)
{
    m_connection->send("PUT", QLatin1Char('/') + bucket);
}

void MotoFixture::putObject(const QString &bucket, const QString &key, const QByteArray &data)
{
    m_connection->send("PUT", QLatin1Char('/') + bucket + QLatin1Char('/') + key, data);
}

void MotoFixture::postObject(const QString &bucket, const QString &key, const QByteArray &data)
{
    const QByteArray boundary = "fixture-form-boundary";
    // Two parts, the key and then the file, which comes last because S3 ignores form fields after
    // it. The key travels as UTF-8 in the body, not in the URL. The data must not contain the
    // boundary line, or the file would end early.
    const QByteArray form = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"key\"\r\n\r\n" +
                            key.toUtf8() + "\r\n--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n" +
                            data + "\r\n--" + boundary + "--\r\n";
    // The boundary named here must be the one used in the form; without it the server cannot split
    // the parts.
    m_connection->send("POST", QLatin1Char('/') + bucket, form, {},
                       QStringLiteral("multipart/form-data; boundary=") +
                           QString::fromLatin1(boundary));
}

void MotoFixture::putObjects(const QString &bucket, const QStringList &keys)
{
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // Returns only when the last key is stored, so the fixture outlives each use of the captured
    // pointer.
    QtConcurrent::blockingMap(&pool, keys, [this, bucket](const QString &key) {
        // Made on a thread's first key and reused for its later ones, so no two threads send
        // through one HttpTransport at the same time.
        thread_local std::unique_ptr<Connection> connection;
        if (!connection)
            connection = std::make_unique<Connection>(m_url);
        connection->send("PUT", QLatin1Char('/') + bucket + QLatin1Char('/') + key);
    });
}

// An absent object ends the process, since send() does not let a 404 through.
QByteArray MotoFixture::getObject(const QString &bucket, const QString &key)
{
    return m_connection->send("GET", QLatin1Char('/') + bucket + QLatin1Char('/') + key).body;
}

QStringList MotoFixture::multipartUploads(const QString &bucket)
{
    const QByteArray body =
        m_connection->send("GET", QLatin1Char('/') + bucket, {}, {{QStringLiteral("uploads"), {}}})
            .body;
    const auto root = XmlNode::parse(body);
    if (!root)
        qFatal("moto's list of uploads is not XML: %s", body.constData());
    // One entry for each upload, so a key with two open uploads appears twice.
    QStringList keys;
    for (const XmlNode *upload : root->all(u"Upload"))
        keys.append(upload->childText(u"Key"));
    return keys;
}
