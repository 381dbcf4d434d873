#include "core/s3/completemultipartdocument.h"

#include "core/s3/s3namespace.h"

namespace CompleteMultipartDocument {

QByteArray build(const QList<CompletedPart> &parts)
{
    QByteArray document = "<CompleteMultipartUpload xmlns=\"" + QByteArray(kS3XmlNamespace) + "\">";
    // An ETag is the server's word: escaped, so one that spells elements cannot list parts of
    // its own.
    for (const CompletedPart &part : parts) {
        document += "<Part><PartNumber>" + QByteArray::number(part.partNumber) +
                    "</PartNumber><ETag>\"" + part.etag.toHtmlEscaped().toUtf8() +
                    "\"</ETag></Part>";
    }
    document += "</CompleteMultipartUpload>";
    return document;
}

} // namespace CompleteMultipartDocument
