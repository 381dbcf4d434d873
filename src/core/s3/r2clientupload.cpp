#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/localfiles.h"
#include "core/s3/multipartreplies.h"

#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUnsignedPayload = QStringLiteral("UNSIGNED-PAYLOAD");

// 0 or errno: why the body cannot be read from the file. The body is read at offsets, for parts
// and retries, so a FIFO or a socket will not do; opening never waits for a FIFO's writer.
int unreadableReason(const QString &filePath, struct stat &info)
{
    const std::optional<QByteArray> path = LocalFiles::systemPath(filePath);
    if (!path)
        return EINVAL;
    const int fd = ::open(path->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode) && ::lseek(fd, 0, SEEK_SET) < 0)
        error = errno;
    ::close(fd);
    return error;
}

qint64 regularFileSize(const QString &filePath)
{
    struct stat info = {};
    const int error = unreadableReason(filePath, info);
    const QString name = QFileInfo(filePath).fileName();
    if (error == ENOENT) {
        throw FileError(
            QStringLiteral("The file “%1” couldn’t be read because there is no such file.")
                .arg(name));
    }
    if (error != 0) {
        throw FileError(QStringLiteral("The file “%1” couldn’t be read: %2.")
                            .arg(name, systemErrorText(error)));
    }
    return info.st_size;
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
    const auto sendPart = [&](const QueryItems &partQuery, qint64 offset, qint64 length) {
        SignedRequest request =
            makeRequest("PUT", objectPath(bucket, key), partQuery, {}, {}, kUnsignedPayload);
        // Each part streams its own byte range. A file that shrank since its size was taken
        // fails the part with a FileError: a part is never sent short, and the object is never
        // completed with bytes missing.
        request.http.bodyFile = FileRange{filePath, offset, length};
        HttpTransport::Options options;
        if (progress) {
            options.progress = [&progress, offset, fileSize](qint64 done, qint64) {
                progress(offset + done, fileSize);
            };
        }
        return MultipartReplies::uploadedPartETag(send(request, stop, options));
    };
    HeaderMap headers;
    if (contentType)
        headers.insert(QStringLiteral("content-type"), *contentType);
    sendInParts(bucket, key, headers, fileSize, m_partSizes.uploadPart, sendPart, stop);
}
