#pragma once

#include "core/s3/queryitem.h"
#include "core/s3/s3credentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

// Header names as the caller wrote them; the order of the map carries no meaning.
using HeaderMap = QMap<QString, QString>;

// Signs S3 requests with AWS Signature Version 4, as headers or as a pre-signed GET URL, and
// provides the encodings and the digest that the request pipeline shares with it, so the query
// that is sent is byte for byte the one that is signed.
// An immutable value: it sends nothing and caches nothing, so any thread may use it at once.
class SigV4Signer
{
public:
    SigV4Signer(S3Credentials credentials, QString region, QString service);

    const S3Credentials &credentials() const { return m_credentials; }
    const QString &region() const { return m_region; }
    const QString &service() const { return m_service; }

    // The headers to set on the request: the caller's extra headers under their own names, plus
    // "x-amz-date", "x-amz-content-sha256" and "Authorization". Never "host": the transport sends
    // the Host header from the URL, which must name the same host that is signed here.
    HeaderMap signedHeaders(const QString &method, const QString &host, const QString &path,
                            const QueryItems &queryItems, const HeaderMap &headers,
                            const QString &bodyHash, const QDateTime &date) const;

    // A GET URL carrying its signature in the query; absent when the text is not a valid URL or
    // would not lead to host.
    // The expiry goes in unchanged: the server decides what it accepts.
    std::optional<QUrl> presignedURL(const QString &host, const QString &path,
                                     const QueryItems &queryItems, qint64 expires,
                                     const QDateTime &date) const;

    // The items encoded, sorted by name then value, as "name=value" joined with "&".
    static QString canonicalQueryString(const QueryItems &items);
    // Percent-encodes every UTF-8 byte outside the unreserved set and "/".
    static QString encodePath(const QString &path);
    // The lower-case hexadecimal SHA-256 of the bytes: the one digest-to-hex step of the app.
    static QString sha256Hex(const QByteArray &bytes);
    // The request date "yyyyMMddTHHmmssZ" in UTC.
    static QString amzDate(const QDateTime &date);

private:
    QString credentialScope(const QString &dateStamp) const;
    QString signature(const QString &requestDate, const QString &scope,
                      const QString &canonicalRequest) const;

    S3Credentials m_credentials;
    QString m_region;
    QString m_service;
};
