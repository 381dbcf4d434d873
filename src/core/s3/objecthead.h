#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct HttpResponse;

// The metadata of one object, as a HEAD reply gives it. A plain value, any thread.
struct ObjectHead
{
    // None when the header is missing or no byte count (ListingReader::decimalSize): a size
    // that decides what is copied is never guessed.
    std::optional<qint64> contentLength;
    std::optional<QString> contentType;
    std::optional<QString> etag;         // double quotes removed
    std::optional<QString> lastModified; // the header text as sent, not a date
    // What a copy must carry over: Content-Type, Content-Disposition, Content-Encoding,
    // Cache-Control and every x-amz-meta-* header, names lower-cased, in reply order.
    QList<QPair<QString, QString>> contentHeaders;

    // Reads the four headers of a successful HEAD reply; missing or malformed ones are left
    // out, never fail.
    static ObjectHead from(const HttpResponse &response);
};
