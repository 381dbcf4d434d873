/*
 * Copies objects on the server, so their content never passes through this client. copyObject()
 * settles the size first, then sends a single PUT or hands over to multipartCopy(), which creates
 * an upload, copies range after range and completes it. The destination shows nothing of a copy in
 * parts until that last step.
 */
#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/multipartreplies.h"
#include "core/s3/s3error.h"

namespace {

const QString kCopySource = QStringLiteral("x-amz-copy-source");

} // namespace

void R2Client::copyObject(const QString &fromBucket, const QString &fromKey,
                          const QString &toBucket, const QString &toKey, std::optional<qint64> size,
                          std::stop_token stop) const
{
    // The header carries the source as an encoded path, "/bucket/key", so characters a header
    // cannot hold survive.
    const QString copySource = SigV4Signer::encodePath(objectPath(fromBucket, fromKey));
    std::optional<ObjectHead> head;
    if (!size)
        head = headObject(fromBucket, fromKey, stop);
    const qint64 sourceSize = size ? *size : head->contentLength;
    if (sourceSize > m_partSizes.singleCopyLimit) {
        // A caller that knew the size has skipped the head, but a copy in parts needs it for its
        // headers.
        if (!head)
            head = headObject(fromBucket, fromKey, stop);
        multipartCopy(copySource, *head, toBucket, toKey, sourceSize, stop);
        return;
    }
    const HttpResponse response = send(
        makeRequest("PUT", objectPath(toBucket, toKey), {}, {{kCopySource, copySource}}), stop);
    // A copy can fail after the server has answered 200.
    S3Error::checkEmbeddedError(response.body);
}

void R2Client::multipartCopy(const QString &copySource, const ObjectHead &head,
                             const QString &toBucket, const QString &toKey, qint64 size,
                             std::stop_token stop) const
{
    HeaderMap headers;
    for (const auto &[name, value] : head.contentHeaders)
        headers.insert(name, value);
    const QString uploadID = createMultipart(toBucket, toKey, headers, stop);
    try {
        QList<CompletedPart> parts;
        // Ranges include both ends, hence the 1 taken off. With parts of 1073741824 bytes and a
        // size of 5905580032, the first range is 0-1073741823 and the sixth, shorter one
        // 5368709120-5905580031.
        for (qint64 start = 0; start < size; start += m_partSizes.copyPart) {
            if (stop.stop_requested())
                throw CancelledError();
            const int partNumber = int(parts.size()) + 1;
            const qint64 last = qMin(start + m_partSizes.copyPart, size) - 1;
            const HttpResponse response =
                send(makeRequest("PUT", objectPath(toBucket, toKey),
                                 {{QStringLiteral("partNumber"), QString::number(partNumber)},
                                  {QStringLiteral("uploadId"), uploadID}},
                                 {{kCopySource, copySource},
                                  {QStringLiteral("x-amz-copy-source-range"),
                                   QStringLiteral("bytes=%1-%2").arg(start).arg(last)}}),
                     stop);
            // Must come before the ETag is read: a part's reply can also be a 200 that holds an
            // error.
            S3Error::checkEmbeddedError(response.body);
            parts.append({partNumber, MultipartReplies::copiedPartETag(response.body)});
        }
        completeMultipart(toBucket, toKey, uploadID, parts, stop);
    } catch (...) {
        // Also reached by a cancel and by a failed completion; the first error is the one
        // rethrown.
        abortMultipart(toBucket, toKey, uploadID);
        throw;
    }
}
