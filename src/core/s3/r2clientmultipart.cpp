/*
 * Runs a multipart upload from creation through its parts to completion, or to an abort when a
 * step fails. File uploads and server-side copies share this sequence and differ in the PartSender
 * they hand to sendInParts. The upload ID from createMultipart ties all later requests together.
 */
#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/multipartreplies.h"
#include "core/s3/s3error.h"

namespace {

QueryItems uploadQuery(const QString &uploadID)
{
    return {{QStringLiteral("uploadId"), uploadID}};
}

} // namespace

void R2Client::sendInParts(const QString &bucket, const QString &key, const HeaderMap &headers,
                           qint64 size, qint64 partSize, const PartSender &sendPart,
                           std::stop_token stop) const
{
    // Stays outside the try block: when creation throws, there is no upload ID to abort.
    const QString uploadID = createMultipart(bucket, key, headers, stop);
    try {
        QList<CompletedPart> parts;
        // Parts go one at a time, and partSize must be positive for the loop to end. A size of 25
        // with parts of 10 gives offsets 0, 10 and 20 and lengths 10, 10 and 5.
        for (qint64 offset = 0; offset < size; offset += partSize) {
            if (stop.stop_requested())
                throw CancelledError();
            // S3 numbers parts from 1, so the count of finished parts plus one is the next number.
            const int partNumber = int(parts.size()) + 1;
            const QueryItems partQuery = {
                {QStringLiteral("partNumber"), QString::number(partNumber)},
                {QStringLiteral("uploadId"), uploadID}};
            parts.append({partNumber, sendPart(partQuery, offset, qMin(size - offset, partSize))});
        }
        completeMultipart(bucket, key, uploadID, parts, stop);
    } catch (...) {
        // Must not throw, or the error rethrown below would be lost; abortMultipart is noexcept
        // for that.
        abortMultipart(bucket, key, uploadID);
        throw;
    }
}

QString R2Client::createMultipart(const QString &bucket, const QString &key,
                                  const HeaderMap &headers, std::stop_token stop) const
{
    const HttpResponse response =
        send(makeRequest("POST", objectPath(bucket, key),
                         {{QStringLiteral("uploads"), std::nullopt}}, headers),
             stop);
    return MultipartReplies::uploadID(response.body);
}

void R2Client::completeMultipart(const QString &bucket, const QString &key, const QString &uploadID,
                                 const QList<CompletedPart> &parts, std::stop_token stop) const
{
    // The object exists only when the result says so: the server may fail the completion after
    // it has answered 200. Some S3-compatible servers (moto) name the result "...Response".
    sendForResult(makeRequest("POST", objectPath(bucket, key), uploadQuery(uploadID), {},
                              CompleteMultipartDocument::build(parts)),
                  {u"CompleteMultipartUploadResult", u"CompleteMultipartUploadResponse"}, stop);
}

void R2Client::abortMultipart(const QString &bucket, const QString &key,
                              const QString &uploadID) const noexcept
{
    try {
        // The empty stop token can never be stopped, so the abort is still sent when the upload
        // failed because the caller cancelled it.
        send(makeRequest("DELETE", objectPath(bucket, key), uploadQuery(uploadID)), {});
    } catch (...) {
        // The failure that led here is the one to report.
    }
}
