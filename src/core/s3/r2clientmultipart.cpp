/*
 * Sends the requests that open, complete and abort a multipart upload. The upload ID read from the
 * opening reply must be handed to whichever of the other two ends the upload. Opening and
 * completing let a failure reach the caller, while aborting swallows it.
 */
#include "core/s3/r2client.h"

#include "core/s3/multipartreplies.h"
#include "core/s3/s3error.h"

namespace {

QueryItems uploadQuery(const QString &uploadID)
{
    return {{QStringLiteral("uploadId"), uploadID}};
}

} // namespace

QString R2Client::createMultipart(const QString &bucket, const QString &key,
                                  const HeaderMap &headers, std::stop_token stop) const
{
    // The item without a value is signed as "uploads=", since the signer turns an absent value
    // into an empty one.
    const HttpResponse response =
        send(makeRequest("POST", objectPath(bucket, key),
                         {{QStringLiteral("uploads"), std::nullopt}}, headers),
             stop);
    return MultipartReplies::uploadID(response.body);
}

void R2Client::completeMultipart(const QString &bucket, const QString &key, const QString &uploadID,
                                 const QList<CompletedPart> &parts, std::stop_token stop) const
{
    const HttpResponse response =
        send(makeRequest("POST", objectPath(bucket, key), uploadQuery(uploadID), {},
                         CompleteMultipartDocument::build(parts)),
             stop);
    // The server may fail the completion after it has answered 200.
    S3Error::checkEmbeddedError(response.body);
}

void R2Client::abortMultipart(const QString &bucket, const QString &key,
                              const QString &uploadID) const noexcept
{
    try {
        // The empty stop token can never fire, so the abort is still sent when the upload itself
        // was cancelled.
        send(makeRequest("DELETE", objectPath(bucket, key), uploadQuery(uploadID)), {});
    } catch (...) {
        // The failure that led here is the one to report.
    }
}
