/*
 * Creates, deletes and locates buckets with requests built by makeRequest on the bucket's path and
 * passed to send.
 */
#include "core/s3/r2client.h"

#include "core/s3/s3namespace.h"
#include "core/s3/xmlnode.h"

void R2Client::createBucket(const QString &name, const std::optional<QString> &locationHint,
                            std::stop_token stop) const
{
    QByteArray body;
    // A missing hint and an empty one are treated alike: the body stays empty and the request
    // names no location.
    if (locationHint && !locationHint->isEmpty()) {
        body = "<CreateBucketConfiguration xmlns=\"" + QByteArray(kS3XmlNamespace) +
               "\"><LocationConstraint>" + locationHint->toUtf8() +
               "</LocationConstraint></CreateBucketConfiguration>";
    }
    send(makeRequest("PUT", bucketPath(name), {}, {}, body), stop);
}

void R2Client::deleteBucket(const QString &name, std::stop_token stop) const
{
    send(makeRequest("DELETE", bucketPath(name)), stop);
}

std::optional<QString> R2Client::bucketLocation(const QString &name, std::stop_token stop) const
{
    const HttpResponse response = send(
        makeRequest("GET", bucketPath(name), {{QStringLiteral("location"), std::nullopt}}), stop);
    // An unreadable reply means "unknown", not a failure; an empty root is the empty location.
    const auto root = XmlNode::parse(response.body);
    if (!root)
        return std::nullopt;
    // Whitespace around the element's text is no part of the location, so a root holding only line
    // breaks gives an empty string, not nullopt.
    return root->text().trimmed();
}
