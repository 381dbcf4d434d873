#pragma once

#include "core/s3/filedescriptor.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

// The folder the user chose for a download, and the folders below it that the download's files
// go into. The chosen folder is made by path when missing (a link there is followed: the user
// chose it); every folder below it is made and entered by descriptor, one piece at a time from the
// chosen folder's descriptor, never through a symbolic link, so nothing is ever written outside
// it. The folders entered are remembered, so a folder download of many files makes and checks
// each folder once. Shared by the transfers of one download: any thread.
class DownloadFolder
{
public:
    explicit DownloadFolder(QString path);
    ~DownloadFolder();

    const QString &path() const { return m_path; }

    // The folder `relative` below the chosen one ("" for the chosen folder itself), made when
    // missing. Throws FileError naming the folder that is a link or that could not be made.
    std::shared_ptr<const FileDescriptor> folder(const QString &relative);

private:
    // Kept small: a folder download of many folders must not hold a descriptor for each.
    static constexpr qsizetype kRememberedFolders = 64;

    const QString m_path;
    std::mutex m_mutex;
    FileDescriptor m_chosen;
    QHash<QString, std::shared_ptr<const FileDescriptor>> m_entered;
};
