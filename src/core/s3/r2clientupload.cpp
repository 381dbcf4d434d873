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

[[noreturn]] void throwLink(const QString &name, const QString &link)
{
    throw FileError(
        QStringLiteral("The file “%1” couldn’t be read because “%2” is a symbolic link.")
            .arg(name, link));
}

[[noreturn]] void throwChanged(const QString &name)
{
    throw FileError(QStringLiteral("The file “%1” changed while it was uploaded.").arg(name));
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The open file and what it was when opened: a write since changes its size, its modification
// time or its change time.
struct OpenedSource
{
    FileDescriptor file;
    struct stat opened = {};
};

// A top that is not what the walk found is refused: a link put there now leads elsewhere.
void checkWalked(const UploadSource &source, const struct stat &info, const QByteArray &top,
                 const QString &name)
{
    const std::optional<UploadSource::Identity> &walked = source.walked;
    if (!walked)
        return;
    if (info.st_dev == walked->device && info.st_ino == walked->inode &&
        (!walked->size || *walked->size == info.st_size)) {
        return;
    }
    struct stat entry = {};
    if (::lstat(top.constData(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        const QString &path = source.top;
        throwLink(name, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    }
    throwChanged(name);
}

// Opens the file once; its body, every part of it, is read from this descriptor. Opening never
// waits for a FIFO's writer. Its body is read at offsets, for parts and retries, so only a
// regular file will do.
OpenedSource openSource(const UploadSource &source)
{
    const QString name = nameOf(source);
    const std::optional<QByteArray> top = LocalFiles::systemPath(source.top);
    if (!top)
        throwUnreadable(name, EINVAL);
    OpenedSource result;
    if (source.below.isEmpty()) {
        result.file = FileDescriptor(::open(top->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!result.file.isOpen())
            throwUnreadable(name, errno);
    } else {
        const FileDescriptor folder(::open(top->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isOpen())
            throwUnreadable(name, errno);
        struct stat info = {};
        if (::fstat(folder.get(), &info) != 0)
            throwUnreadable(name, errno);
        checkWalked(source, info, *top, name);
        Beneath::Failure failure;
        result.file = Beneath::openFile(folder.get(), source.below, failure);
        if (!result.file.isOpen() && failure.error == ELOOP)
            throwLink(name, failure.path);
        if (!result.file.isOpen())
            throwUnreadable(name, failure.error);
    }
    if (::fstat(result.file.get(), &result.opened) != 0)
        throwUnreadable(name, errno);
    if (S_ISDIR(result.opened.st_mode))
        throwUnreadable(name, EISDIR);
    if (!S_ISREG(result.opened.st_mode)) {
        throw FileError(
            QStringLiteral("The file “%1” couldn’t be read because it is not a regular file.")
                .arg(name));
    }
    if (source.below.isEmpty())
        checkWalked(source, result.opened, *top, name);
    return result;
}

// Run once the file's last byte has been read: a file written to since it was opened may have
// sent old bytes for some parts and new ones for others, and is never stored.
void checkUnchanged(const OpenedSource &source, const QString &name)
{
    struct stat now = {};
    if (::fstat(source.file.get(), &now) != 0)
        throwUnreadable(name, errno);
    const struct stat &opened = source.opened;
    if (now.st_size != opened.st_size || !sameTime(now.st_mtim, opened.st_mtim) ||
        !sameTime(now.st_ctim, opened.st_ctim)) {
        throwChanged(name);
    }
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
    const OpenedSource opened = openSource(source);
    const QString name = nameOf(source);
    const FileRange file{opened.file.get(), name, 0, opened.opened.st_size, [&opened, name] {
                             checkUnchanged(opened, name);
                         }};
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
        // completed with bytes missing. Once the last part's bytes are read, the file is checked
        // for a change since it was opened.
        const bool last = offset + length == fileSize;
        request.http.bodyFile =
            FileRange{file.fd, file.name, offset, length, last ? file.atEnd : nullptr};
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
