#pragma once

#include <QByteArray>
#include <QString>

struct HttpResponse;
class XmlNode;

// Reads what the client needs from the successful replies of a multipart upload or copy. Each
// throws S3Error::unparsableResponse() when the value is missing. Any thread.
namespace MultipartReplies {

// The trimmed UploadId child of a create reply's root; may be empty.
QString uploadID(const QByteArray &body);
// The ETag header of an uploaded part, double quotes removed; never empty.
QString uploadedPartETag(const HttpResponse &response);
// The ETag child of a part-copy result, trimmed and double quotes removed; never empty.
QString copiedPartETag(const XmlNode &result);

} // namespace MultipartReplies
