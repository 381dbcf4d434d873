/*
 * Mounts a tmpfs on a temporary folder in the constructor and detaches it in the destructor; when
 * a step fails, m_failure gets the reason and m_mounted stays false, so nothing is unmounted
 * later.
 */
#include "support/scratchmount.h"

#include "core/error.h"

#include <QFile>

#include <cerrno>

#include <sys/mount.h>

ScratchMount::ScratchMount(qint64 sizeBytes, Access access)
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no folder to mount on: ") + m_dir.errorString();
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
    const unsigned long flags = access == Access::ReadOnly ? MS_RDONLY : 0;
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", flags,
                options.constData()) != 0) {
        m_failure = QStringLiteral("this machine lets no test mount a tmpfs (") +
                    systemErrorText(errno) +
                    QStringLiteral("); run as root where mounting is "
                                   "allowed to test this");
        return;
    }
    m_mounted = true;
}

ScratchMount::~ScratchMount()
{
    // Runs before m_dir is destroyed, so the folder is free again when QTemporaryDir removes it;
    // MNT_DETACH succeeds even with files still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
