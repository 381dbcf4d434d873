#include "core/s3/partialdownload.h"

#include "core/error.h"
#include "core/s3/localfiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHiddenNameAttempts = 100;
constexpr qint64 kCopyBufferBytes = 1024 * 1024;
// Leaves room for the dot and the suffix within the system's 255 bytes of a name.
constexpr qsizetype kHiddenNameStemBytes = 200;

[[noreturn]] void throwSaveError(int error)
{
    throw FileError(
        QStringLiteral("The downloaded file couldn’t be saved: %1").arg(systemErrorText(error)));
}

// An unnamed file is linked through /proc/self/fd: without /proc, only the hidden name will do.
bool canLinkUnnamedFiles()
{
    static const bool procMounted = ::access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

QByteArray hiddenName(const QString &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray stem = QFile::encodeName(name);
    if (stem.size() > kHiddenNameStemBytes) {
        stem.truncate(kHiddenNameStemBytes);
        // Never half a character.
        while (!stem.isEmpty() && (uchar(stem.back()) & 0xC0) == 0x80)
            stem.chop(1);
        if (!stem.isEmpty() && uchar(stem.back()) >= 0xC0)
            stem.chop(1);
    }
    QByteArray suffix(6, Qt::Uninitialized);
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return '.' + stem + ".cairnbox-" + suffix;
}

// The name taken is the move's own refusal: EEXIST, also for an existing folder.
[[noreturn]] void throwPlaceError(int error, const QString &name)
{
    if (error == EEXIST) {
        throw FileExistsError(QStringLiteral("The file “%1” couldn’t be moved because an item "
                                             "with the same name already exists.")
                                  .arg(name));
    }
    throw FileError(
        QStringLiteral("The file “%1” couldn’t be moved: %2.").arg(name, systemErrorText(error)));
}

// Hard links are not to be had on this file system.
bool cannotLink(int error)
{
    return error == EPERM || error == EOPNOTSUPP;
}

// Copies the first `size` bytes of `from`, read at offsets, to `to`. 0 or errno.
int copyStaged(int from, int to, qint64 size)
{
    QByteArray buffer(qMin<qint64>(size, kCopyBufferBytes), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(from, buffer.data(),
                                    size_t(qMin<qint64>(buffer.size(), size - done)), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO;
        if (const int error = LocalFiles::writeAll(to, buffer.constData(), got); error != 0)
            return error;
        done += got;
    }
    return 0;
}

} // namespace

PartialDownload::PartialDownload(int folder, const QString &name) : m_folder(folder)
{
    if (canLinkUnnamedFiles()) {
        // Readable too: where nothing can be linked, its bytes are copied into place.
        m_file = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (m_file.isOpen())
            return;
        // Only a file system without unnamed files goes on to the hidden name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throwSaveError(errno);
    }
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        const QByteArray candidate = hiddenName(name);
        m_file = FileDescriptor(::openat(folder, candidate.constData(),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (m_file.isOpen()) {
            m_hiddenName = candidate;
            return;
        }
        if (errno != EEXIST)
            throwSaveError(errno);
    }
    throwSaveError(EEXIST);
}

PartialDownload::~PartialDownload()
{
    if (!m_placed && !m_hiddenName.isEmpty())
        ::unlinkat(m_folder, m_hiddenName.constData(), 0);
}

void PartialDownload::write(const char *data, qint64 size)
{
    // Straight to the descriptor: a full disk shows at once, with the system's reason.
    if (const int error = LocalFiles::writeAll(m_file.get(), data, size); error != 0)
        throwSaveError(error);
    m_size += size;
}

QString PartialDownload::place(const QString &name, mode_t mode, Existing existing)
{
    if (::fchmod(m_file.get(), mode) != 0)
        throwSaveError(errno);
    m_mode = mode;
    // A late write error (a network file system) shows at the close: a hidden file is closed
    // before its rename, keeping a duplicate for a copy; an unnamed one needs its descriptor to
    // be linked.
    if (!m_hiddenName.isEmpty()) {
        m_staged = FileDescriptor(::fcntl(m_file.get(), F_DUPFD_CLOEXEC, 0));
        if (!m_staged.isOpen())
            throwSaveError(errno);
        if (const int error = m_file.close(); error != 0)
            throwSaveError(error);
    }
    QString placed = name;
    if (existing == Existing::replace) {
        const std::optional<QByteArray> target = LocalFiles::systemPath(name);
        if (target && ::unlinkat(m_folder, target->constData(), 0) != 0 && errno == EISDIR)
            ::unlinkat(m_folder, target->constData(), AT_REMOVEDIR);
        link(name);
    } else {
        placed =
            LocalFiles::keepBothName(name, [this](const QString &candidate) { link(candidate); });
    }
    m_placed = true;
    return placed;
}

void PartialDownload::link(const QString &name)
{
    const std::optional<QByteArray> target = LocalFiles::systemPath(name);
    if (!target)
        throwPlaceError(EINVAL, name);
    if (m_hiddenName.isEmpty()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.get());
        if (::linkat(AT_FDCWD, self.constData(), m_folder, target->constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            return;
        }
        if (!cannotLink(errno))
            throwPlaceError(errno, name);
        copyTo(*target, name);
        return;
    }
    if (::renameat2(m_folder, m_hiddenName.constData(), m_folder, target->constData(),
                    RENAME_NOREPLACE) == 0) {
        return;
    }
    // A file system without the flag: link() refuses an existing name as well.
    if (errno != EINVAL)
        throwPlaceError(errno, name);
    if (::linkat(m_folder, m_hiddenName.constData(), m_folder, target->constData(), 0) == 0) {
        ::unlinkat(m_folder, m_hiddenName.constData(), 0);
        return;
    }
    if (!cannotLink(errno))
        throwPlaceError(errno, name);
    copyTo(*target, name);
    ::unlinkat(m_folder, m_hiddenName.constData(), 0);
}

void PartialDownload::copyTo(const QByteArray &target, const QString &name)
{
    // Created exclusively and never through a link: a name that is taken is refused as a link
    // would refuse it, and the next numbered name is tried.
    FileDescriptor copy(::openat(m_folder, target.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isOpen())
        throwPlaceError(errno, name);
    const int from = m_hiddenName.isEmpty() ? m_file.get() : m_staged.get();
    int error = copyStaged(from, copy.get(), m_size);
    if (error == 0 && ::fchmod(copy.get(), m_mode) != 0)
        error = errno;
    if (const int closeError = copy.close(); error == 0)
        error = closeError;
    if (error != 0) {
        // Only what this copy made is removed.
        ::unlinkat(m_folder, target.constData(), 0);
        throwPlaceError(error, name);
    }
}
