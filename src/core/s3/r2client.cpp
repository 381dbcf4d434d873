/*
 * Builds, signs and sends the client's requests, and lists buckets and objects with them. An
 * operation forms its path with bucketPath() or objectPath(), has makeRequest() sign it, and
 * passes the result to send() or sendForResult(), which run performChecked() under the retry
 * policy; perform() below that makes the single exchange. The listings then hand the reply's body
 * to ListingReader. Pre-signed links take a path of their own, since they send nothing and report
 * bad input as an absent value instead of an exception.
 */
#include "core/s3/r2client.h"

#include "core/net/networkerror.h"
#include "core/net/testseam.h"
#include "core/s3/listingreader.h"
#include "core/s3/retrypolicy.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString kRegion = QStringLiteral("auto");
const QString kService = QStringLiteral("s3");

// Only a real DNS name may become the request's host: an account ID such as "evil.example#"
// must never make the request go anywhere else.
bool isValidHostName(const QString &host)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9-]{1,63}$"));
    if (host.isEmpty())
        return false;
    // Empty pieces are kept, so "a..b" and a trailing dot each give an empty label, which is
    // refused.
    const QStringList labels = host.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return true;
}

// A bucket name goes into the path as one segment that no server reads as anything else.
bool isBucketSegment(const QString &bucket)
{
    // A URL reader resolves dot segments: "/../x/y" would become "/x/y", and the key's first piece
    // would stand where the bucket belongs.
    return !bucket.isEmpty() && bucket != QLatin1String(".") && bucket != QLatin1String("..") &&
           !bucket.contains(QLatin1Char('/'));
}

} // namespace

R2Client::Environment R2Client::Environment::standard()
{
    return {TestSeam::s3Endpoint(), RetryTiming::system(), {}};
}

R2Client::R2Client(QString host, S3Credentials credentials, Environment environment)
    : R2Client(std::move(host), std::move(credentials), std::move(environment), PartSizes{})
{}

// The environment is taken apart member by member: the endpoint and retry timing are moved out,
// and the time-outs are still intact when the transport is built from them.
R2Client::R2Client(QString host, S3Credentials credentials, Environment environment,
                   PartSizes partSizes)
    : m_host(std::move(host)), m_signer(std::move(credentials), kRegion, kService),
      m_endpoint(std::move(environment.endpoint)),
      m_retryTiming(std::move(environment.retryTiming)), m_partSizes(partSizes),
      m_transport(std::make_unique<HttpTransport>(environment.timeouts))
{}

R2Client::~R2Client() = default;

// Checks the host before anything else, then derives the URL and the signature from the same path
// and query items. Nothing is sent here; bad input ends in S3Error::invalidURL().
R2Client::SignedRequest R2Client::makeRequest(const QByteArray &method, const QString &path,
                                              const QueryItems &queryItems,
                                              const HeaderMap &headers, const QByteArray &body,
                                              const std::optional<QString> &payloadHash) const
{
    if (!isValidHostName(m_host))
        throw S3Error::invalidURL();

    // Under the test seam the request goes to the loopback endpoint and is signed for the
    // host and port that curl will send in its Host header.
    const QString signedHost = m_endpoint ? m_endpoint->authority() : m_host;
    const QString origin = (m_endpoint ? m_endpoint->scheme() : QStringLiteral("https")) +
                           QStringLiteral("://") + signedHost;

    // `path` arrives unencoded and is encoded just for the URL; the signer below is given the raw
    // form, so callers must not encode it first.
    QString urlText = origin + SigV4Signer::encodePath(path);
    const QString query = SigV4Signer::canonicalQueryString(queryItems);
    if (!query.isEmpty())
        urlText += QLatin1Char('?') + query;
    if (!QUrl(urlText, QUrl::StrictMode).isValid())
        throw S3Error::invalidURL();

    // A caller's hash is used as it stands and must match the bytes that are sent; otherwise
    // `body` is hashed, also when it is empty.
    const QString hash = payloadHash ? *payloadHash : SigV4Signer::sha256Hex(body);
    // The signing time is fixed here. send() repeats the finished request, so every attempt
    // carries this same time and signature.
    const HeaderMap signedHeaders =
        m_signer.signedHeaders(QString::fromLatin1(method), signedHost, path, queryItems, headers,
                               hash, QDateTime::currentDateTimeUtc());

    SignedRequest request;
    request.http.method = method;
    request.http.url = urlText.toUtf8();
    // The headers sent are the signer's own result: changing a signed one afterwards would make
    // the server reject the signature.
    for (auto it = signedHeaders.cbegin(); it != signedHeaders.cend(); ++it)
        request.http.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    request.http.body = body;
    return request;
}

HttpResponse R2Client::perform(const SignedRequest &request, std::stop_token stop,
                               const HttpTransport::Options &options) const
{
    try {
        return m_transport->perform(request.http, stop, options);
    } catch (const NetworkError &e) {
        // A URL the transport finds malformed is reported like one makeRequest() refuses, so
        // callers meet one error for both. Other network errors pass through unchanged.
        if (e.isMalformedURL())
            throw S3Error::invalidURL();
        throw;
    }
}

HttpResponse R2Client::performChecked(const SignedRequest &request, std::stop_token stop,
                                      const HttpTransport::Options &options) const
{
    HttpResponse response = perform(request, stop, options);
    if (!isSuccessStatus(response.status))
        throw S3Error::from(response.body, response.status);
    return response;
}

HttpResponse R2Client::send(const SignedRequest &request, std::stop_token stop,
                            const HttpTransport::Options &options) const
{
    // The status check runs inside the retried call, so a failing status reaches the policy as an
    // exception, just as a network failure does.
    return RetryPolicy::run([&] { return performChecked(request, stop, options); }, stop,
                            m_retryTiming);
}

std::shared_ptr<const XmlNode> R2Client::sendForResult(const SignedRequest &request,
                                                       std::initializer_list<QStringView> rootNames,
                                                       std::stop_token stop) const
{
    return RetryPolicy::run(
        [&] { return S3Error::resultDocument(performChecked(request, stop).body, rootNames); },
        stop, m_retryTiming);
}

QString R2Client::bucketPath(const QString &bucket)
{
    if (!isBucketSegment(bucket))
        throw S3Error::invalidURL();
    return QLatin1Char('/') + bucket;
}

QString R2Client::objectPath(const QString &bucket, const QString &key)
{
    // The key is appended unchecked and unencoded: "/x" in bucket "b" gives "/b//x", which keeps
    // the key's leading slash.
    return bucketPath(bucket) + QLatin1Char('/') + key;
}

QList<Bucket> R2Client::listBuckets(std::stop_token stop) const
{
    // The body is read after send() has returned, so a reply that cannot be parsed is not
    // requested again.
    const HttpResponse response = send(makeRequest("GET", QStringLiteral("/")), stop);
    return ListingReader::buckets(response.body);
}

ObjectPage R2Client::listObjects(const QString &bucket, const QString &prefix,
                                 const std::optional<QString> &delimiter,
                                 const std::optional<QString> &continuationToken, int maxKeys,
                                 std::stop_token stop) const
{
    // Names come back percent-encoded: XML cannot carry every character a key may hold (U+0001),
    // and its parsers turn a CR into an LF.
    QueryItems query = {{QStringLiteral("list-type"), QStringLiteral("2")},
                        {QStringLiteral("max-keys"), QString::number(maxKeys)},
                        {QStringLiteral("encoding-type"), QStringLiteral("url")}};
    // An empty prefix is left out of the query and means the whole bucket. The delimiter is a
    // separate choice: without one, keys at every depth come back unfolded.
    if (!prefix.isEmpty())
        query.append({QStringLiteral("prefix"), prefix});
    if (delimiter)
        query.append({QStringLiteral("delimiter"), *delimiter});
    if (continuationToken)
        query.append({QStringLiteral("continuation-token"), *continuationToken});

    const HttpResponse response = send(makeRequest("GET", bucketPath(bucket), query), stop);
    return ListingReader::objectPage(response.body, prefix);
}

QList<S3Object> R2Client::listEverything(const QString &bucket, const QString &prefix, int pageSize,
                                         std::stop_token stop) const
{
    // `token` starts absent, so the first request asks for the first page. `sent` belongs to this
    // one listing and must outlive the loop's passes, or a repeated token would go unnoticed.
    QList<S3Object> objects;
    std::optional<QString> token;
    QSet<QString> sent;
    do {
        const ObjectPage page = listObjects(bucket, prefix, std::nullopt, token, pageSize, stop);
        // A server that ignores the prefix names keys outside it: a folder's delete must never
        // take those along.
        for (const S3Object &object : page.objects) {
            if (object.key.startsWith(prefix))
                objects.append(object);
        }
        // If page 1 gives "t1" and page 2 is truncated with "t1" again, this throws. The objects
        // gathered so far are then dropped, so a caller never takes a partial list for a full one.
        token = nextPageToken(page, sent);
    } while (token);
    return objects;
}

std::optional<QUrl> R2Client::presignedURL(const QString &bucket, const QString &key,
                                           qint64 expires) const
{
    // The bucket is tested here because objectPath() would throw for a bad one, while this method
    // promises an absent value.
    if (!isValidHostName(m_host) || !isBucketSegment(bucket))
        return std::nullopt;
    const QString signedHost = m_endpoint ? m_endpoint->authority() : m_host;
    std::optional<QUrl> url = m_signer.presignedURL(signedHost, objectPath(bucket, key), {},
                                                    expires, QDateTime::currentDateTimeUtc());
    // The scheme is not part of what Signature Version 4 signs, so replacing it after signing
    // leaves the link valid. The host and port are signed, which is why they are chosen before.
    if (url && m_endpoint)
        url->setScheme(m_endpoint->scheme());
    return url;
}
