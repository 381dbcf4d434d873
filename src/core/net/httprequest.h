#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

// A byte range of a local file open as `fd` (its owner keeps it open while the request runs),
// streamed as a request body; `name` is for messages.
struct FileRange
{
    int fd = -1;
    QString name;
    qint64 offset = 0;
    qint64 length = 0;
    // Called when the range's last byte has been read, before it is sent: what it throws fails
    // the request, so the server never has the whole body.
    std::function<void()> atEnd;
};

// One HTTP request, exactly as it goes on the wire. The URL is already encoded text (it is sent
// as signed, never re-normalised); headers are sent in order under the names given.
struct HttpRequest
{
    QByteArray method;
    QByteArray url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;                   // in-memory body (used when bodyFile is absent)
    std::optional<FileRange> bodyFile; // streamed body
    bool hasBody() const { return bodyFile.has_value() || !body.isEmpty(); }
};

// A status from 200 to 299: the request succeeded.
constexpr bool isSuccessStatus(long status)
{
    return status >= 200 && status <= 299;
}

// A complete reply. Header names are lower-cased; a repeated header keeps its last value.
struct HttpResponse
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // empty when the body went to a sink
    QByteArray header(const QByteArray &lowerCaseName) const;
};
