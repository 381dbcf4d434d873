#pragma once

#include <QByteArray>
#include <QString>

struct HttpResponse;

// Reads what the client needs from the successful replies of a multipart upload or copy. Each
// throws S3Error::unparsableResponse() when the value is missing. Any thread.
namespace MultipartReplies {

// The trimmed UploadId child of a create reply's root; may be empty.
QString uploadID(const QByteArray &body);
// The ETag header of an uploaded part, double quotes removed; never empty.
QString uploadedPartETag(const HttpResponse &response);
// The ETag child of a part-copy reply's root, trimmed and double quotes removed; never empty.
QString copiedPartETag(const QByteArray &body);

} // namespace MultipartReplies
