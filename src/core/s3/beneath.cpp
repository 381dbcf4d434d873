#include "core/s3/beneath.h"

#include "core/s3/localfiles.h"

#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// O_NOFOLLOW on a link gives ELOOP, with O_DIRECTORY sometimes ENOTDIR: the piece says which.
int reasonOfFailedOpen(int folder, const QByteArray &piece, int error)
{
    struct stat info = {};
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(folder, piece.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(info.st_mode)) {
        return ELOOP;
    }
    return error;
}

// A piece as the system takes it; absent for "." and "..", which would lead out of the folder or
// back into it, and for a piece holding NUL.
std::optional<QByteArray> pieceName(const QString &piece)
{
    if (piece == QLatin1String(".") || piece == QLatin1String(".."))
        return std::nullopt;
    return LocalFiles::systemPath(piece);
}

FileDescriptor openPiece(int folder, const QByteArray &piece, int flags)
{
    for (;;) {
        const int fd = ::openat(folder, piece.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 || errno != EINTR)
            return FileDescriptor(fd);
    }
}

// Opens every folder of `pieces` in turn from `folder`. Fills `failure` when one fails.
FileDescriptor walk(int folder, const QStringList &pieces, Beneath::Missing missing,
                    Beneath::Failure &failure)
{
    FileDescriptor current(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!current.isOpen()) {
        failure = {errno, QString()};
        return current;
    }
    QString path;
    for (const QString &piece : pieces) {
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + piece;
        const std::optional<QByteArray> name = pieceName(piece);
        if (!name) {
            failure = {EINVAL, path};
            return {};
        }
        FileDescriptor next = openPiece(current.get(), *name, O_RDONLY | O_DIRECTORY);
        // Made only when missing, so a folder that is there is never stated or made again.
        if (!next.isOpen() && errno == ENOENT && missing == Beneath::Missing::Create &&
            (::mkdirat(current.get(), name->constData(), 0777) == 0 || errno == EEXIST)) {
            next = openPiece(current.get(), *name, O_RDONLY | O_DIRECTORY);
        }
        if (!next.isOpen()) {
            failure = {reasonOfFailedOpen(current.get(), *name, errno), path};
            return {};
        }
        current = std::move(next);
    }
    return current;
}

} // namespace

namespace Beneath {

FileDescriptor openFolder(int folder, const QString &relative, Missing missing, Failure &failure)
{
    return walk(folder, relative.split(QLatin1Char('/'), Qt::SkipEmptyParts), missing, failure);
}

FileDescriptor openFile(int folder, const QString &relative, Failure &failure)
{
    QStringList pieces = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        failure = {EISDIR, QString()};
        return {};
    }
    const QString last = pieces.takeLast();
    const FileDescriptor parent = walk(folder, pieces, Missing::Fail, failure);
    if (!parent.isOpen())
        return {};
    const std::optional<QByteArray> name = pieceName(last);
    if (!name) {
        failure = {EINVAL, relative};
        return {};
    }
    FileDescriptor file = openPiece(parent.get(), *name, O_RDONLY | O_NONBLOCK);
    if (!file.isOpen())
        failure = {reasonOfFailedOpen(parent.get(), *name, errno), relative};
    return file;
}

} // namespace Beneath
