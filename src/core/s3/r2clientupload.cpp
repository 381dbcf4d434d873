#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/multipartreplies.h"

#include <QFileInfo>

namespace {

const QString kUnsignedPayload = QStringLiteral("UNSIGNED-PAYLOAD");

qint64 regularFileSize(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists() || info.isDir()) {
        throw FileError(
            QStringLiteral("The file “%1” couldn’t be read because there is no such file.")
                .arg(info.fileName()));
    }
    return info.size();
}

} // namespace

void R2Client::upload(const QString &filePath, const QString &bucket, const QString &key,
                      const std::optional<QString> &contentType, qint64 multipartThreshold,
                      const Progress &progress, std::stop_token stop) const
{
    const qint64 fileSize = regularFileSize(filePath);
    if (fileSize > multipartThreshold) {
        multipartUpload(filePath, fileSize, bucket, key, contentType, progress, stop);
        return;
    }

    HeaderMap headers;
    if (contentType)
        headers.insert(QStringLiteral("content-type"), *contentType);
    SignedRequest request =
        makeRequest("PUT", objectPath(bucket, key), {}, headers, {}, kUnsignedPayload);
    // Streamed from disk; the transport fails the request if the file ends early.
    request.http.bodyFile = FileRange{filePath, 0, fileSize};
    send(request, stop, {progress, {}});
}

void R2Client::multipartUpload(const QString &filePath, qint64 fileSize, const QString &bucket,
                               const QString &key, const std::optional<QString> &contentType,
                               const Progress &progress, std::stop_token stop) const
{
    HeaderMap headers;
    if (contentType)
        headers.insert(QStringLiteral("content-type"), *contentType);
    const QString uploadID = createMultipart(bucket, key, headers, stop);
    try {
        QList<CompletedPart> parts;
        for (qint64 offset = 0; offset < fileSize; offset += m_partSizes.uploadPart) {
            if (stop.stop_requested())
                throw CancelledError();
            const int partNumber = int(parts.size()) + 1;
            SignedRequest request =
                makeRequest("PUT", objectPath(bucket, key),
                            {{QStringLiteral("partNumber"), QString::number(partNumber)},
                             {QStringLiteral("uploadId"), uploadID}},
                            {}, {}, kUnsignedPayload);
            // Each part streams its own byte range. A file that shrank since its size was taken
            // fails the part with a FileError: a part is never sent short, and the object is
            // never completed with bytes missing.
            request.http.bodyFile =
                FileRange{filePath, offset, qMin(fileSize - offset, m_partSizes.uploadPart)};
            HttpTransport::Options options;
            if (progress) {
                options.progress = [&progress, offset, fileSize](qint64 done, qint64) {
                    progress(offset + done, fileSize);
                };
            }
            const HttpResponse response = send(request, stop, options);
            parts.append({partNumber, MultipartReplies::uploadedPartETag(response)});
        }
        completeMultipart(bucket, key, uploadID, parts, stop);
    } catch (...) {
        abortMultipart(bucket, key, uploadID);
        throw;
    }
}
