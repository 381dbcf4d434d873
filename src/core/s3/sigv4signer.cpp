/*
 * Signs requests with AWS Signature Version 4, either in headers or in the query of a link. Both
 * ways reduce the request to one canonical text, hash it into a string to sign, and sign that with
 * a key derived from the secret, day, region and service. The server rebuilds the same text from
 * what it receives, so encoding, order and spacing must match to the byte. Time stamp and scope
 * come from the same date argument, which keeps their days equal.
 */
#include "core/s3/sigv4signer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kAlgorithm = QStringLiteral("AWS4-HMAC-SHA256");
const QString kUnsignedPayload = QStringLiteral("UNSIGNED-PAYLOAD");

bool isUnreserved(char c)
{
    // Plain ASCII ranges, independent of locale; bytes from 0x80 up fail every test whether char
    // is signed or not, and so get escaped.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

// Encodes the UTF-8 bytes, not the characters: "é" becomes "%C3%A9" and a space "%20", never "+".
// The hex digits must be upper case, as the signature covers the encoded text.
QString percentEncode(const QString &text, bool keepSlash)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString encoded;
    // In the worst case each byte grows to three characters.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c) || (keepSlash && c == '/')) {
            encoded += QLatin1Char(c);
        } else {
            // Without the unsigned cast a byte above 0x7F could be negative, and the shift would
            // index before the start of the digit table.
            const auto byte = static_cast<unsigned char>(c);
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(kHexDigits[byte >> 4]);
            encoded += QLatin1Char(kHexDigits[byte & 0x0f]);
        }
    }
    return encoded;
}

QString encodeQueryComponent(const QString &text)
{
    return percentEncode(text, false);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Servers canonicalise a header value by trimming it and reducing every inner run of blanks to
// one space; a value signed in any other form would never verify.
QString canonicalHeaderValue(const QString &value)
{
    QString result;
    result.reserve(value.size());
    bool pendingBlank = false;
    for (const QChar c : value) {
        if (isBlank(c)) {
            // A blank is only remembered, and written once another character follows. Leading
            // blanks are dropped because the result is still empty, trailing ones because nothing
            // follows: "  a \t b " becomes "a b".
            pendingBlank = !result.isEmpty();
            continue;
        }
        if (pendingBlank) {
            result += QLatin1Char(' ');
            pendingBlank = false;
        }
        result += c;
    }
    return result;
}

QByteArray hmac(const QByteArray &key, const QString &text)
{
    // Qt takes the message first and the key second, the reverse of this helper's own order.
    return QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Sets name to value, dropping any entry that differs from name only in case: header names are
// case-insensitive, and a second spelling would be signed and sent twice.
void replaceHeader(HeaderMap &headers, const QString &name, const QString &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.insert(name, value);
}

} // namespace

SigV4Signer::SigV4Signer(S3Credentials credentials, QString region, QString service)
    : m_credentials(std::move(credentials)), m_region(std::move(region)),
      m_service(std::move(service))
{}

HeaderMap SigV4Signer::signedHeaders(const QString &method, const QString &host,
                                     const QString &path, const QueryItems &queryItems,
                                     const HeaderMap &headers, const QString &bodyHash,
                                     const QDateTime &date) const
{
    const QString requestDate = amzDate(date);
    // The first eight characters are the day, yyyyMMdd.
    const QString scope = credentialScope(requestDate.left(8));

    // The caller's headers are copied and the signer's own replace any of the same name, so a
    // stale date or host passed in cannot end up in the signature.
    HeaderMap result = headers;
    replaceHeader(result, QStringLiteral("host"), host);
    replaceHeader(result, QStringLiteral("x-amz-date"), requestDate);
    // Only the s3 service gets the hash as a header too; the canonical request ends with it for
    // every service.
    if (m_service == QLatin1String("s3"))
        replaceHeader(result, QStringLiteral("x-amz-content-sha256"), bodyHash);

    std::vector<std::pair<QString, QString>> canonical;
    canonical.reserve(result.size());
    // Names are sorted after lowercasing, since that can change their order. The values are
    // normalised only for signing; the returned headers keep their original spacing.
    for (auto it = result.cbegin(); it != result.cend(); ++it)
        canonical.emplace_back(it.key().toLower(), canonicalHeaderValue(it.value()));
    std::stable_sort(canonical.begin(), canonical.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    QString canonicalHeaders;
    QString signedHeaderNames;
    // One pass builds both the header lines and the list of names, so the two have the same order.
    // With host and x-amz-date the list is "host;x-amz-date".
    for (const auto &[name, value] : canonical) {
        canonicalHeaders += name + QLatin1Char(':') + value + QLatin1Char('\n');
        if (!signedHeaderNames.isEmpty())
            signedHeaderNames += QLatin1Char(';');
        signedHeaderNames += name;
    }

    // Each header line already ends in a newline, so the one added after them makes the blank line
    // the format requires before the names.
    const QString canonicalRequest = method + QLatin1Char('\n') + encodePath(path) +
                                     QLatin1Char('\n') + canonicalQueryString(queryItems) +
                                     QLatin1Char('\n') + canonicalHeaders + QLatin1Char('\n') +
                                     signedHeaderNames + QLatin1Char('\n') + bodyHash;

    // Host is signed but not returned, so whoever sends the request must use this same host or the
    // signature will not match.
    result.remove(QStringLiteral("host"));
    result.insert(QStringLiteral("Authorization"),
                  kAlgorithm + QLatin1String(" Credential=") + m_credentials.accessKeyID +
                      QLatin1Char('/') + scope + QLatin1String(", SignedHeaders=") +
                      signedHeaderNames + QLatin1String(", Signature=") +
                      signature(requestDate, scope, canonicalRequest));
    return result;
}

std::optional<QUrl> SigV4Signer::presignedURL(const QString &host, const QString &path,
                                              const QueryItems &queryItems, qint64 expires,
                                              const QDateTime &date) const
{
    const QString requestDate = amzDate(date);
    const QString scope = credentialScope(requestDate.left(8));

    // The signing parameters join the caller's items before the query is built, so the signature
    // covers them, the expiry included. The signature itself can only be added afterwards.
    QueryItems items = queryItems;
    items.append({QStringLiteral("X-Amz-Algorithm"), kAlgorithm});
    items.append(
        {QStringLiteral("X-Amz-Credential"), m_credentials.accessKeyID + QLatin1Char('/') + scope});
    items.append({QStringLiteral("X-Amz-Date"), requestDate});
    items.append({QStringLiteral("X-Amz-Expires"), QString::number(expires)});
    // Host is the only signed header, which lets the link be opened by a client that adds no
    // special headers.
    items.append({QStringLiteral("X-Amz-SignedHeaders"), QStringLiteral("host")});

    const QString encodedPath = encodePath(path);
    const QString query = canonicalQueryString(items);
    // The body hash is replaced by a fixed marker. The two newlines after the host end its line
    // and leave the blank line before the list of names.
    const QString canonicalRequest = QLatin1String("GET\n") + encodedPath + QLatin1Char('\n') +
                                     query + QLatin1String("\nhost:") + host +
                                     QLatin1String("\n\nhost\n") + kUnsignedPayload;

    const QString text = QLatin1String("https://") + host + encodedPath + QLatin1Char('?') + query +
                         QLatin1String("&X-Amz-Signature=") +
                         signature(requestDate, scope, canonicalRequest);
    // The link must lead to the host that was signed: a host text carrying "#", "/", "?" or "@"
    // would parse as an address somewhere else.
    QUrl url(text, QUrl::StrictMode);
    // The authority includes a port and any user part, so the whole host text has to come back
    // from parsing unchanged apart from case.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.authority(QUrl::FullyEncoded).compare(host, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return url;
}

QString SigV4Signer::canonicalQueryString(const QueryItems &items)
{
    // Encoding comes before sorting because the order is defined on the encoded text. Pairs sort
    // by name, then by value, so repeated names have a fixed order too.
    std::vector<std::pair<QString, QString>> encoded;
    encoded.reserve(items.size());
    for (const QueryItem &item : items)
        encoded.emplace_back(encodeQueryComponent(item.name),
                             encodeQueryComponent(item.value.value_or(QString())));
    std::stable_sort(encoded.begin(), encoded.end());

    QString query;
    for (const auto &[name, value] : encoded) {
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // The equals sign is written even for an empty or absent value. Items b=2 and "a b"=1
        // become "a%20b=1&b=2".
        query += name + QLatin1Char('=') + value;
    }
    return query;
}

QString SigV4Signer::encodePath(const QString &path)
{
    // Slashes stay as separators, while double slashes and dot segments are kept as they are,
    // since they can be part of an object key.
    return percentEncode(path, true);
}

QString SigV4Signer::sha256Hex(const QByteArray &bytes)
{
    return hex(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString SigV4Signer::amzDate(const QDateTime &date)
{
    // The conversion comes first because it can change the day: 01:30 on 5 March 2024 at +02:00
    // becomes "20240304T233000Z". Fractions of a second are dropped.
    const QDateTime utc = date.toUTC();
    const QDate day = utc.date();
    const QTime time = utc.time();
    return QString::asprintf("%04d%02d%02dT%02d%02d%02dZ", day.year(), day.month(), day.day(),
                             time.hour(), time.minute(), time.second());
}

QString SigV4Signer::credentialScope(const QString &dateStamp) const
{
    // For the s3 service and a region "auto" this gives, for example,
    // "20240304/auto/s3/aws4_request".
    return dateStamp + QLatin1Char('/') + m_region + QLatin1Char('/') + m_service +
           QLatin1String("/aws4_request");
}

// The key is derived afresh for every signature: a signer caches nothing.
QString SigV4Signer::signature(const QString &requestDate, const QString &scope,
                               const QString &canonicalRequest) const
{
    // Each HMAC result is the key of the next step, so the order of day, region, service and
    // terminator is fixed. It must match the scope, from which the day is taken; the final key is
    // good only for that day, region and service.
    const QByteArray secret = (QLatin1String("AWS4") + m_credentials.secretAccessKey).toUtf8();
    const QByteArray dateKey = hmac(secret, scope.left(8));
    const QByteArray regionKey = hmac(dateKey, m_region);
    const QByteArray serviceKey = hmac(regionKey, m_service);
    const QByteArray signingKey = hmac(serviceKey, QStringLiteral("aws4_request"));

    // The canonical request enters only as its SHA-256 hash, so a single differing byte in it
    // changes the signature.
    const QString stringToSign = kAlgorithm + QLatin1Char('\n') + requestDate + QLatin1Char('\n') +
                                 scope + QLatin1Char('\n') + sha256Hex(canonicalRequest.toUtf8());
    return hex(hmac(signingKey, stringToSign));
}
