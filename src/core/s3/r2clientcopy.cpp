/*
 * Copies an object on the server, so its bytes never pass through the client. The source size
 * picks the way: one PUT up to singleCopyLimit, or ranged part copies above it. The part copies
 * run through sendInParts, which opens, completes or aborts the upload around them.
 */
#include "core/s3/r2client.h"

#include "core/s3/multipartreplies.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

namespace {

const QString kCopySource = QStringLiteral("x-amz-copy-source");

} // namespace

void R2Client::copyObject(const QString &fromBucket, const QString &fromKey,
                          const QString &toBucket, const QString &toKey, std::optional<qint64> size,
                          std::stop_token stop) const
{
    const QString copySource = SigV4Signer::encodePath(objectPath(fromBucket, fromKey));
    std::optional<ObjectHead> head;
    if (!size)
        head = headObject(fromBucket, fromKey, stop);
    // A size the head cannot vouch for would choose the way of the copy by a guess.
    if (!size && !head->contentLength)
        throw S3Error::unparsableResponse();
    const qint64 sourceSize = size ? *size : *head->contentLength;
    if (sourceSize > m_partSizes.singleCopyLimit) {
        // With a size from the caller no head has been fetched yet, but multipartCopy needs its
        // content headers. A size equal to the limit still goes as a single copy.
        if (!head)
            head = headObject(fromBucket, fromKey, stop);
        multipartCopy(copySource, *head, toBucket, toKey, sourceSize, stop);
        return;
    }
    // A copy is made only when its result says so: the server can fail it after answering 200.
    sendForResult(makeRequest("PUT", objectPath(toBucket, toKey), {}, {{kCopySource, copySource}}),
                  {u"CopyObjectResult"}, stop);
}

void R2Client::multipartCopy(const QString &copySource, const ObjectHead &head,
                             const QString &toBucket, const QString &toKey, qint64 size,
                             std::stop_token stop) const
{
    const auto sendPart = [&](const QueryItems &partQuery, qint64 offset, qint64 length) {
        const auto result = sendForResult(
            makeRequest("PUT", objectPath(toBucket, toKey), partQuery,
                        {{kCopySource, copySource},
                         {QStringLiteral("x-amz-copy-source-range"),
                          QStringLiteral("bytes=%1-%2").arg(offset).arg(offset + length - 1)}}),
            {u"CopyPartResult"}, stop);
        return MultipartReplies::copiedPartETag(*result);
    };
    // A multipart upload starts as a new object and takes no headers from the source, so they are
    // passed on when it is created.
    HeaderMap headers;
    for (const auto &[name, value] : head.contentHeaders)
        headers.insert(name, value);
    sendInParts(toBucket, toKey, headers, size, m_partSizes.copyPart, sendPart, stop);
}
