#include "core/s3/localfiles.h"

#include "core/s3/filedescriptor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLastNumber = 9998;
constexpr qsizetype kCopyBufferSize = 1024 * 1024;

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

[[noreturn]] void throwMoveError(int error, const QString &to)
{
    const QString name = lastComponent(to);
    if (error == EEXIST) {
        throw FileExistsError(QStringLiteral("The file “%1” couldn’t be moved because an item with "
                                             "the same name already exists.")
                                  .arg(name));
    }
    throw FileError(
        QStringLiteral("The file “%1” couldn’t be moved: %2.").arg(name, systemErrorText(error)));
}

// 0 or errno.
int copyContents(int from, int to)
{
    QByteArray buffer(kCopyBufferSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = LocalFiles::writeAll(to, buffer.constData(), got); error != 0)
            return error;
    }
}

// For a target on another file system, or one without hard links: the target is created
// exclusively, so an existing item is never opened, and it is removed again if anything fails.
// 0 or errno; a source that is not a regular file gives `reason`, the error that led here.
int copyThenRemove(const QByteArray &from, const QByteArray &to, int reason)
{
    FileDescriptor source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return errno;
    struct stat info = {};
    if (::fstat(source.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return reason;
    FileDescriptor target(
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777));
    if (target.get() < 0)
        return errno;
    int error = copyContents(source.get(), target.get());
    const int closeError = target.close();
    if (error == 0)
        error = closeError;
    if (error == 0 && ::unlink(from.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(to.constData());
    return error;
}

// 0 or errno; a folder that is there already is kept.
int makeFolder(const QString &path)
{
    const std::optional<QByteArray> encoded = LocalFiles::systemPath(path);
    if (!encoded)
        return EINVAL;
    struct stat info = {};
    if (::stat(encoded->constData(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (::mkdir(encoded->constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

// For a file system without RENAME_NOREPLACE: link() fails on an existing target. 0 or errno.
int linkThenUnlink(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

} // namespace

namespace LocalFiles {

std::optional<QString> safeRelativePath(const QString &key)
{
    QStringList pieces;
    for (const QString &piece : key.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece != QLatin1String(".") && piece != QLatin1String(".."))
            pieces.append(piece);
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(QLatin1Char('/'));
}

std::optional<QString> folderDownloadPath(const QString &relativeKey)
{
    const QStringList pieces = relativeKey.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool dotted = std::any_of(pieces.cbegin(), pieces.cend(), [](const QString &piece) {
        return piece == QLatin1String(".") || piece == QLatin1String("..");
    });
    if (pieces.isEmpty() || dotted || relativeKey.contains(QChar(0)))
        return std::nullopt;
    return pieces.join(QLatin1Char('/'));
}

std::optional<QString> destination(const QString &folder, const QString &key)
{
    const std::optional<QString> relative = safeRelativePath(key);
    if (!relative || folder.isEmpty())
        return std::nullopt;
    // A system call would end the path at a NUL: "a\0b" would be saved as "a".
    if (!systemPath(folder) || !systemPath(*relative))
        return std::nullopt;
    const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + *relative);
    QString inside = QDir::cleanPath(folder);
    if (!inside.endsWith(QLatin1Char('/')))
        inside += QLatin1Char('/');
    if (!candidate.startsWith(inside))
        return std::nullopt;
    return candidate;
}

std::optional<QByteArray> systemPath(const QString &path)
{
    if (path.contains(QChar(0)))
        return std::nullopt;
    return QFile::encodeName(path);
}

mode_t usualFileMode()
{
    // Read once: the mask is the process's, and reading it without changing it (umask() would,
    // for a moment, for every thread) takes a file read.
    static const mode_t mode = [] {
        mode_t mask = 022;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            while (!status.atEnd()) {
                const QByteArray line = status.readLine();
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (line.startsWith("Umask:") && ok)
                    mask = mode_t(value);
            }
        }
        return mode_t(0666 & ~mask);
    }();
    return mode;
}

int writeAll(int fd, const char *data, qint64 size)
{
    for (qint64 written = 0; written < size;) {
        const ssize_t put = ::write(fd, data + written, size_t(size - written));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        written += put;
    }
    return 0;
}

void makeFolders(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir().absoluteFilePath(path));
    // From the top down, so the folder named is the first one that could not be made.
    qsizetype end = 0;
    do {
        end = absolute.indexOf(QLatin1Char('/'), end + 1);
        const QString folder = end < 0 ? absolute : absolute.left(end);
        if (const int error = makeFolder(folder); error != 0) {
            throw FileError(QStringLiteral("The folder “%1” couldn’t be created: %2.")
                                .arg(lastComponent(folder), systemErrorText(error)));
        }
    } while (end >= 0);
}

QString moveKeepingBoth(const QString &from, const QString &to)
{
    return moveKeepingBoth(from, to, moveNoReplace);
}

QString moveKeepingBoth(const QString &from, const QString &to, const MoveFunction &move)
{
    const qsizetype slash = to.lastIndexOf(QLatin1Char('/'));
    const QString folder = to.left(slash + 1);
    return folder + keepBothName(to.mid(slash + 1),
                                 [&](const QString &candidate) { move(from, folder + candidate); });
}

QString keepBothName(const QString &name, const std::function<void(const QString &)> &place)
{
    // Whether a name is taken is decided by the placing's own refusal, never by a separate check.
    try {
        place(name);
        return name;
    } catch (const FileExistsError &) {
    }
    for (int number = 2; number < kLastNumber; ++number) {
        const QString candidate = alternativeName(name, number);
        try {
            place(candidate);
            return candidate;
        } catch (const FileExistsError &) {
        }
    }
    const QString last = alternativeName(name, kLastNumber);
    place(last);
    return last;
}

QString alternativeName(const QString &name, int number)
{
    // The extension follows the last dot; a leading dot alone starts a hidden name, not one.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString numberText = QString::number(number);
    if (dot > 0 && dot < name.size() - 1)
        return name.left(dot) + QLatin1Char(' ') + numberText + name.mid(dot);
    return name + QLatin1Char(' ') + numberText;
}

void moveNoReplace(const QString &from, const QString &to)
{
    const std::optional<QByteArray> sourcePath = systemPath(from);
    const std::optional<QByteArray> targetPath = systemPath(to);
    if (!sourcePath || !targetPath)
        throwMoveError(EINVAL, to);
    const QByteArray &source = *sourcePath;
    const QByteArray &target = *targetPath;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return;
    }
    int error = errno;
    if (error == EINVAL) {
        error = linkThenUnlink(source, target);
        // Neither the flag nor hard links: only the exclusive copy is left.
        if (error == EPERM || error == EOPNOTSUPP)
            error = copyThenRemove(source, target, error);
    }
    if (error == EXDEV)
        error = copyThenRemove(source, target, error);
    if (error != 0)
        throwMoveError(error, to);
}

} // namespace LocalFiles
