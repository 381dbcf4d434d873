/*
 * Turns a HEAD reply's headers into an ObjectHead in two passes: single lookups for the typed
 * fields, then one walk that gathers what a copy carries over.
 */
#include "core/s3/objecthead.h"

#include "core/net/httprequest.h"
#include "core/s3/listingreader.h"

namespace {

std::optional<QString> headerText(const HttpResponse &response, const QByteArray &name)
{
    // A repeated header keeps its last value, as everywhere else.
    for (auto it = response.headers.crbegin(); it != response.headers.crend(); ++it) {
        if (it->first == name)
            return QString::fromUtf8(it->second);
    }
    // None means the header was absent; one sent without a value gives an empty string instead.
    return std::nullopt;
}

} // namespace

ObjectHead ObjectHead::from(const HttpResponse &response)
{
    ObjectHead head;
    head.contentLength =
        ListingReader::decimalSize(QString::fromLatin1(response.header("content-length")));
    head.contentType = headerText(response, "content-type");
    head.etag = headerText(response, "etag");
    if (head.etag)
        head.etag->remove(QLatin1Char('"'));
    head.lastModified = headerText(response, "last-modified");
    static const QList<QByteArray> carried{"content-type", "content-disposition",
                                           "content-encoding", "cache-control"};
    // Unlike headerText(), this keeps every occurrence of a repeated header. X-Amz-Meta-Owner is
    // stored as x-amz-meta-owner.
    for (const auto &[name, value] : response.headers) {
        const QByteArray lower = name.toLower();
        if (carried.contains(lower) || lower.startsWith("x-amz-meta-"))
            head.contentHeaders.append({QString::fromLatin1(lower), QString::fromUtf8(value)});
    }
    return head;
}
