#include "core/s3/partialdownload.h"

#include "core/error.h"
#include "core/s3/localfiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kHiddenNameAttempts = 100;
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

} // namespace

PartialDownload::PartialDownload(int folder, const QString &name) : m_folder(folder)
{
    if (canLinkUnnamedFiles()) {
        m_file = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (m_file.isOpen())
            return;
        // Only a file system without unnamed files goes on to the hidden name.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throwSaveError(errno);
    }
    for (int attempt = 0; attempt < kHiddenNameAttempts; ++attempt) {
        const QByteArray candidate = hiddenName(name);
        m_file =
            FileDescriptor(::openat(folder, candidate.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
}

QString PartialDownload::place(const QString &name, mode_t mode, Existing existing)
{
    if (::fchmod(m_file.get(), mode) != 0)
        throwSaveError(errno);
    // A late write error (a network file system) shows at the close: a hidden file is closed
    // before its rename; an unnamed one needs its descriptor to be linked.
    if (!m_hiddenName.isEmpty()) {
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
                     AT_SYMLINK_FOLLOW) != 0) {
            throwPlaceError(errno, name);
        }
        return;
    }
    if (::renameat2(m_folder, m_hiddenName.constData(), m_folder, target->constData(),
                    RENAME_NOREPLACE) == 0) {
        return;
    }
    // A file system without the flag: link() refuses an existing name as well.
    if (errno != EINVAL)
        throwPlaceError(errno, name);
    if (::linkat(m_folder, m_hiddenName.constData(), m_folder, target->constData(), 0) != 0)
        throwPlaceError(errno, name);
    ::unlinkat(m_folder, m_hiddenName.constData(), 0);
}
