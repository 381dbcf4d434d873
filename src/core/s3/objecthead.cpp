/*
 * Builds an ObjectHead from the headers of a response. Single fields go through lookups that fall
 * back to 0 or to an absent value, then one pass over all headers gathers those a copy carries
 * over.
 */
#include "core/s3/objecthead.h"

#include "core/net/httprequest.h"

#include <QRegularExpression>

namespace {

// An optional sign and ASCII digits only, in range; anything else (blanks, units) is 0.
qint64 decimalLength(const QByteArray &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString value = QString::fromLatin1(text);
    if (!decimal.match(value).hasMatch())
        return 0;
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    // Digits beyond the qint64 range pass the pattern but fail the conversion, so they give 0 as
    // well.
    return ok ? length : 0;
}

std::optional<QString> headerText(const HttpResponse &response, const QByteArray &name)
{
    // A repeated header keeps its last value, as everywhere else.
    for (auto it = response.headers.crbegin(); it != response.headers.crend(); ++it) {
        if (it->first == name)
            return QString::fromUtf8(it->second);
    }
    return std::nullopt;
}

} // namespace

ObjectHead ObjectHead::from(const HttpResponse &response)
{
    ObjectHead head;
    head.contentLength = decimalLength(response.header("content-length"));
    head.contentType = headerText(response, "content-type");
    head.etag = headerText(response, "etag");
    if (head.etag)
        head.etag->remove(QLatin1Char('"'));
    head.lastModified = headerText(response, "last-modified");
    static const QList<QByteArray> carried{"content-type", "content-disposition",
                                           "content-encoding", "cache-control"};
    // Unlike headerText, this keeps each occurrence of a repeated header. Names are matched in
    // lower case, so "X-Amz-Meta-Owner" is stored as "x-amz-meta-owner"; Content-Type lands both
    // here and in contentType.
    for (const auto &[name, value] : response.headers) {
        const QByteArray lower = name.toLower();
        if (carried.contains(lower) || lower.startsWith("x-amz-meta-"))
            head.contentHeaders.append({QString::fromLatin1(lower), QString::fromUtf8(value)});
    }
    return head;
}
