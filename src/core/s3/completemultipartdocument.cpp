#include "core/s3/completemultipartdocument.h"

#include "core/s3/s3namespace.h"

namespace CompleteMultipartDocument {

QByteArray build(const QList<CompletedPart> &parts)
{
    QByteArray document = "<CompleteMultipartUpload xmlns=\"" + QByteArray(kS3XmlNamespace) + "\">";
    // ETags come from the server's replies and hold only hexadecimal digits and a dash.
    for (const CompletedPart &part : parts) {
        document += "<Part><PartNumber>" + QByteArray::number(part.partNumber) +
                    "</PartNumber><ETag>\"" + part.etag.toUtf8() + "\"</ETag></Part>";
    }
    document += "</CompleteMultipartUpload>";
    return document;
}

} // namespace CompleteMultipartDocument
