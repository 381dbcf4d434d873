#pragma once

#include "core/net/httprequest.h"
#include "core/net/httptransport.h"
#include "core/s3/bucket.h"
#include "core/s3/objectpage.h"
#include "core/s3/queryitem.h"
#include "core/s3/retrytiming.h"
#include "core/s3/s3credentials.h"
#include "core/s3/sigv4signer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <stop_token>

// The client of one R2 S3 endpoint with one key pair. Every operation is synchronous, throws on
// failure (S3Error, NetworkError, FileError, CancelledError), takes a stop token, and runs only
// on the I/O pool; one client serves any number of operations at once. It keeps its own
// connections alive between operations and no other state.
class R2Client
{
public:
    // Where requests go and how they wait. The standard one sends to the host over HTTPS, unless
    // the test seam names a loopback endpoint; tests also pass their own pauses and time-outs.
    struct Environment
    {
        std::optional<QUrl> endpoint; // requests go here, signed for its host and port
        RetryTiming retryTiming;
        HttpTransport::Timeouts timeouts;
        static Environment standard();
    };

    // `host` is the endpoint host (R2Jurisdiction::host).
    R2Client(QString host, S3Credentials credentials,
             Environment environment = Environment::standard());
    ~R2Client();
    R2Client(const R2Client &) = delete;
    R2Client &operator=(const R2Client &) = delete;

    const QString &host() const { return m_host; }

    QList<Bucket> listBuckets(std::stop_token stop = {}) const;
    ObjectPage listObjects(const QString &bucket, const QString &prefix,
                           const std::optional<QString> &delimiter,
                           const std::optional<QString> &continuationToken, int maxKeys,
                           std::stop_token stop = {}) const;

    // A pre-signed GET link; sends nothing. Absent when no valid URL results.
    std::optional<QUrl> presignedURL(const QString &bucket, const QString &key,
                                     qint64 expires) const;

private:
    struct SignedRequest
    {
        HttpRequest http;
    };

    SignedRequest makeRequest(const QByteArray &method, const QString &path,
                              const QueryItems &queryItems = {}, const HeaderMap &headers = {},
                              const QByteArray &body = {},
                              const std::optional<QString> &payloadHash = {}) const;
    // Sends under the retry policy; a status outside 200 to 299 is an S3Error.
    HttpResponse send(const SignedRequest &request, std::stop_token stop) const;

    QString m_host;
    SigV4Signer m_signer;
    std::optional<QUrl> m_endpoint;
    RetryTiming m_retryTiming;
    std::unique_ptr<HttpTransport> m_transport;
};
