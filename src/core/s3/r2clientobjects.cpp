/*
 * Looks up, marks and deletes single objects. The lookups build on each other: headObject throws
 * on a failing status, findObject turns a 404 into nullopt, and objectExists reduces that to a
 * bool.
 */
#include "core/s3/r2client.h"

#include "core/s3/objectkey.h"
#include "core/s3/retrypolicy.h"
#include "core/s3/s3error.h"

ObjectHead R2Client::headObject(const QString &bucket, const QString &key,
                                std::stop_token stop) const
{
    const SignedRequest request = makeRequest("HEAD", objectPath(bucket, key));
    // A HEAD reply has no body, so there is no error document to read: the status is all.
    const HttpResponse response = RetryPolicy::run(
        [&] {
            // The status is checked inside the retried callable, so a failing one reaches
            // RetryPolicy::run as an exception.
            HttpResponse reply = perform(request, stop);
            if (!isSuccessStatus(reply.status))
                throw S3Error::badResponse(reply.status);
            return reply;
        },
        stop, m_retryTiming);
    return ObjectHead::from(response);
}

std::optional<ObjectHead> R2Client::findObject(const QString &bucket, const QString &key,
                                               std::stop_token stop) const
{
    try {
        return headObject(bucket, key, stop);
    } catch (const S3Error &e) {
        // Other failures, such as a 403, are rethrown: taken as absence, they would let
        // renameObject treat an occupied key as free.
        if (e.kind() == S3Error::Kind::BadResponse && e.httpStatus() == 404)
            return std::nullopt;
        throw;
    }
}

bool R2Client::objectExists(const QString &bucket, const QString &key, std::stop_token stop) const
{
    return findObject(bucket, key, stop).has_value();
}

void R2Client::createFolder(const QString &bucket, const QString &prefix,
                            std::stop_token stop) const
{
    // The marker's key ends in a slash, so "docs" is stored as "docs/".
    const QString markerKey = ObjectKey::isFolder(prefix) ? prefix : prefix + QLatin1Char('/');
    // This PUT has no body and would empty a marker that holds bytes; renameFolder copies such
    // markers instead.
    send(makeRequest("PUT", objectPath(bucket, markerKey)), stop);
}

void R2Client::deleteObject(const QString &bucket, const QString &key, std::stop_token stop) const
{
    send(makeRequest("DELETE", objectPath(bucket, key)), stop);
}
