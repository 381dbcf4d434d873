#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/localfiles.h"
#include "core/s3/privatetempfolder.h"
#include "core/s3/retrypolicy.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

std::unique_ptr<QTemporaryFile> newBodyFile(const QString &folder)
{
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/download-XXXXXX"));
    if (!file->open()) {
        throw FileError(
            QStringLiteral("The temporary file couldn’t be created: %1").arg(file->errorString()));
    }
    // Gives the file its name now: Qt may otherwise keep it unnamed until asked.
    file->fileName();
    return file;
}

// Straight to the descriptor, unbuffered: a full disk shows at once, with the system's reason
// (Qt's own write says "Unknown error" for a short write).
void writeBody(QTemporaryFile &file, const char *data, qint64 size)
{
    if (const int error = LocalFiles::writeAll(file.handle(), data, size); error != 0) {
        throw FileError(QStringLiteral("The downloaded file couldn’t be saved: %1")
                            .arg(systemErrorText(error)));
    }
}

// The process's file-creation mask, read without changing it (umask() itself would, for a moment,
// for every thread).
mode_t creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    return 022;
}

// The temporary file was private; the downloaded one gets the mode of any new file of the user.
void giveUsualMode(const QString &path)
{
    ::chmod(QFile::encodeName(path).constData(), 0666 & ~creationMask());
}

} // namespace

QString R2Client::download(const QString &bucket, const QString &key, const QString &destination,
                           ExistingFilePolicy policy, const Progress &progress,
                           std::stop_token stop) const
{
    const std::optional<QByteArray> destinationPath = LocalFiles::systemPath(destination);
    if (!destinationPath) {
        throw FileError(QStringLiteral("“%1” can't be saved as a file name.")
                            .arg(QFileInfo(destination).fileName()));
    }
    const SignedRequest request = makeRequest("GET", objectPath(bucket, key));
    const QString temporaryFolder = privateTempFolder();

    // Each attempt writes a file of its own, so a retry never appends to a broken body. A failed
    // attempt's file is removed as it goes out of scope; a failing status keeps its body in
    // memory for the error document and writes nothing.
    const std::unique_ptr<QTemporaryFile> body = RetryPolicy::run(
        [&] {
            std::unique_ptr<QTemporaryFile> file = newBodyFile(temporaryFolder);
            HttpTransport::Options options;
            options.progress = progress;
            options.sink = [&file](const char *data, qint64 size) {
                writeBody(*file, data, size);
            };
            performChecked(request, stop, options);
            file->close();
            return file;
        },
        stop, m_retryTiming);

    LocalFiles::makeFolders(QFileInfo(destination).absolutePath());
    QString result;
    switch (policy) {
    case ExistingFilePolicy::keepBoth:
        result = LocalFiles::moveKeepingBoth(body->fileName(), destination);
        // The user's own file; the temporary file's private mode would lock out the group.
        giveUsualMode(result);
        break;
    case ExistingFilePolicy::replace:
        // A file, link or empty folder; a folder with content stays and the move then fails.
        // The copy keeps the temporary file's private mode: previews stay the user's alone.
        std::remove(destinationPath->constData());
        LocalFiles::moveNoReplace(body->fileName(), destination);
        result = destination;
        break;
    }
    // The file now lies at its destination; nothing is left to remove.
    body->setAutoRemove(false);
    return result;
}
