/*
 * Makes the folder if it is missing, then checks what really lies at that path before returning
 * it. The check runs on a folder made just now and on one found there alike.
 */
#include "core/s3/privatetempfolder.h"

#include "core/error.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

QString privateTempFolder()
{
    // Qt gives an empty path when TMPDIR names a missing folder; never fall back to "/".
    const QString temp = QDir::tempPath();
    if (temp.isEmpty()) {
        throw FileError(QStringLiteral("The temporary folder couldn’t be found. Check that the "
                                       "folder TMPDIR names exists."));
    }
    const QString path = temp + QStringLiteral("/cairnbox-") + QString::number(getuid());
    const QByteArray encoded = QFile::encodeName(path);
    // EEXIST is no failure, but it also comes back for a file or a link of that name, so the
    // checks below decide.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST) {
        // Saved at once, since building the message can change errno.
        const int error = errno;
        throw FileError(QStringLiteral("The temporary folder “%1” couldn’t be created: %2.")
                            .arg(path, systemErrorText(error)));
    }
    struct stat info = {};
    // lstat() looks at a link itself, so a link to a folder fails S_ISDIR below.
    if (::lstat(encoded.constData(), &info) != 0) {
        const int error = errno;
        throw FileError(QStringLiteral("The temporary folder “%1” couldn’t be read: %2.")
                            .arg(path, systemErrorText(error)));
    }
    // Mode 0750 gives 0750 & 077 = 050 and is refused; 0700 gives 0.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        throw FileError(QStringLiteral("The temporary folder “%1” can’t be used because it is not "
                                       "a private folder of yours. Remove it and try again.")
                            .arg(path));
    }
    return path;
}
