/*
 * Pulls the upload ID or a part's ETag out of a reply, and turns an unusable one into an
 * exception.
 */
#include "core/s3/multipartreplies.h"

#include "core/net/httprequest.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

namespace MultipartReplies {

QString uploadID(const QByteArray &body)
{
    const auto root = XmlNode::parse(body);
    if (!root || !root->child(u"UploadId"))
        throw S3Error::unparsableResponse();
    return root->childText(u"UploadId");
}

QString uploadedPartETag(const HttpResponse &response)
{
    // Without its quotes a header of "abc" gives abc, and one holding just the two quotes counts
    // as missing.
    const QString etag = QString::fromUtf8(response.header("etag")).remove(QLatin1Char('"'));
    if (etag.isEmpty())
        throw S3Error::unparsableResponse();
    return etag;
}

QString copiedPartETag(const XmlNode &result)
{
    const QString etag = result.childText(u"ETag").remove(QLatin1Char('"'));
    if (etag.isEmpty())
        throw S3Error::unparsableResponse();
    return etag;
}

} // namespace MultipartReplies
