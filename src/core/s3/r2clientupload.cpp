#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/beneath.h"
#include "core/s3/filedescriptor.h"
#include "core/s3/localfiles.h"
#include "core/s3/multipartreplies.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUnsignedPayload = QStringLiteral("UNSIGNED-PAYLOAD");

QString nameOf(const UploadSource &source)
{
    const QString &path = source.below.isEmpty() ? source.top : source.below;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

[[noreturn]] void throwUnreadable(const QString &name, int error)
{
    if (error == ENOENT) {
        throw FileError(
            QStringLiteral("The file “%1” couldn’t be read because there is no such file.")
                .arg(name));
    }
    throw FileError(
        QStringLiteral("The file “%1” couldn’t be read: %2.").arg(name, systemErrorText(error)));
}

// Opens the file once; its body, every part of it, is read from this descriptor. Opening never
// waits for a FIFO's writer.
FileDescriptor openSource(const UploadSource &source)
{
    const QString name = nameOf(source);
    const std::optional<QByteArray> top = LocalFiles::systemPath(source.top);
    if (!top)
        throwUnreadable(name, EINVAL);
    if (source.below.isEmpty()) {
        FileDescriptor file(::open(top->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!file.isOpen())
            throwUnreadable(name, errno);
        return file;
    }
    const FileDescriptor folder(::open(top->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        throwUnreadable(name, errno);
    Beneath::Failure failure;
    FileDescriptor file = Beneath::openFile(folder.get(), source.below, failure);
    if (!file.isOpen() && failure.error == ELOOP) {
        throw FileError(
            QStringLiteral("The file “%1” couldn’t be read because “%2” is a symbolic link.")
                .arg(name, failure.path));
    }
    if (!file.isOpen())
        throwUnreadable(name, failure.error);
    return file;
}

// The size of the open file. Its body is read at offsets, for parts and retries, so only a
// regular file will do.
qint64 regularFileSize(const FileDescriptor &file, const QString &name)
{
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        throwUnreadable(name, errno);
    if (S_ISDIR(info.st_mode))
        throwUnreadable(name, EISDIR);
    if (!S_ISREG(info.st_mode))
        throwUnreadable(name, ESPIPE);
    return info.st_size;
}

} // namespace

qint64 R2Client::uploadPartSize(qint64 fileSize, qint64 standardPart)
{
    constexpr qint64 kMiB = 1024 * 1024;
    if (fileSize <= standardPart * kMaxParts)
        return standardPart;
    const qint64 perPart = (fileSize + kMaxParts - 1) / kMaxParts;
    return (perPart + kMiB - 1) / kMiB * kMiB;
}

void R2Client::upload(const UploadSource &source, const QString &bucket, const QString &key,
                      const std::optional<QString> &contentType, qint64 multipartThreshold,
                      const Progress &progress, std::stop_token stop) const
{
    const FileDescriptor opened = openSource(source);
    const QString name = nameOf(source);
    const FileRange file{opened.get(), name, 0, regularFileSize(opened, name)};
    // The service would refuse it only after everything before its last part was sent.
    if (file.length > kMaxObjectBytes) {
        throw FileError(
            QStringLiteral("The file “%1” is too large to upload: R2 stores objects of at most "
                           "4.995 TiB.")
                .arg(name));
    }
    if (file.length > multipartThreshold) {
        multipartUpload(file, bucket, key, contentType, progress, stop);
        return;
    }

    HeaderMap headers;
    if (contentType)
        headers.insert(QStringLiteral("content-type"), *contentType);
    SignedRequest request =
        makeRequest("PUT", objectPath(bucket, key), {}, headers, {}, kUnsignedPayload);
    // Streamed from the descriptor; the transport fails the request if the file ends early.
    request.http.bodyFile = file;
    send(request, stop, {progress, {}});
}

void R2Client::multipartUpload(const FileRange &file, const QString &bucket, const QString &key,
                               const std::optional<QString> &contentType, const Progress &progress,
                               std::stop_token stop) const
{
    const qint64 fileSize = file.length;
    const auto sendPart = [&](const QueryItems &partQuery, qint64 offset, qint64 length) {
        SignedRequest request =
            makeRequest("PUT", objectPath(bucket, key), partQuery, {}, {}, kUnsignedPayload);
        // Each part streams its own byte range. A file that shrank since its size was taken
        // fails the part with a FileError: a part is never sent short, and the object is never
        // completed with bytes missing.
        request.http.bodyFile = FileRange{file.fd, file.name, offset, length};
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
    sendInParts(bucket, key, headers, fileSize, uploadPartSize(fileSize, m_partSizes.uploadPart),
                sendPart, stop);
}
