/*
 * Opens the chosen folder on the first request, then enters subfolders from its descriptor and
 * remembers each one that opened. A failure throws before anything is remembered, so a later call
 * tries again.
 */
#include "core/s3/downloadfolder.h"

#include "core/error.h"
#include "core/s3/beneath.h"
#include "core/s3/localfiles.h"

#include <fcntl.h>

DownloadFolder::DownloadFolder(QString path) : m_path(std::move(path)) {}

DownloadFolder::~DownloadFolder() = default;

std::shared_ptr<const FileDescriptor> DownloadFolder::folder(const QString &relative)
{
    // Held during the file system work too, so transfers wanting the same new folder wait for one
    // to enter it and then find it remembered.
    std::lock_guard lock(m_mutex);
    if (const auto known = m_entered.constFind(relative); known != m_entered.cend())
        return *known;
    if (!m_chosen.isOpen()) {
        LocalFiles::makeFolders(m_path);
        const std::optional<QByteArray> path = LocalFiles::systemPath(m_path);
        m_chosen = FileDescriptor(
            path ? ::open(path->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        if (!m_chosen.isOpen()) {
            // Without a system path open() never ran, and errno would describe some earlier call.
            const int error = path ? errno : EINVAL;
            throw FileError(QStringLiteral("The folder “%1” couldn’t be opened: %2.")
                                .arg(m_path, systemErrorText(error)));
        }
    }
    Beneath::Failure failure;
    auto entered = std::make_shared<const FileDescriptor>(
        Beneath::openFolder(m_chosen.get(), relative, Beneath::Missing::Create, failure));
    if (!entered->isOpen()) {
        if (failure.error == ELOOP) {
            throw FileError(
                QStringLiteral("The folder “%1” couldn’t be used because it is a symbolic link.")
                    .arg(failure.path));
        }
        throw FileError(QStringLiteral("The folder “%1” couldn’t be created: %2.")
                            .arg(failure.path, systemErrorText(failure.error)));
    }
    // Forgetting all entries closes only descriptors nobody else holds: a transfer's shared
    // pointer keeps its folder open.
    if (m_entered.size() >= kRememberedFolders)
        m_entered.clear();
    m_entered.insert(relative, entered);
    return entered;
}
