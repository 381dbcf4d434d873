#include "core/userfile.h"

#include "core/error.h"
#include "core/s3/filedescriptor.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserFile {

Contents read(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return {errno == ENOENT ? Contents::State::Missing : Contents::State::Unreadable, {}};
    struct stat status
    {
    };
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxSize)
        return {Contents::State::Unreadable, {}};

    // The file may grow after fstat: read one byte past the limit to see that it did.
    QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > kMaxSize)
                return {Contents::State::Unreadable, {}};
            bytes.resize(qMin<qsizetype>(bytes.size() * 2, kMaxSize + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {Contents::State::Unreadable, {}};
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return {Contents::State::Read, bytes};
}

bool setAside(const QString &path, QString *reason)
{
    const QByteArray from = QFile::encodeName(path);
    const QString stem = path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString target = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray to = QFile::encodeName(target);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0)
            return true;
        int error = errno;
        if (error == EINVAL || error == ENOSYS) {
            // A file system without the no-replace move: look first, then move. The name holds
            // the time of day, so nothing else is about to take it.
            struct stat taken
            {
            };
            if (::lstat(to.constData(), &taken) == 0)
                continue;
            if (::rename(from.constData(), to.constData()) == 0)
                return true;
            error = errno;
        }
        if (error == EEXIST)
            continue;
        // Nothing there to keep.
        if (error == ENOENT)
            return true;
        if (reason)
            *reason = systemErrorText(error);
        return false;
    }
}

} // namespace UserFile
