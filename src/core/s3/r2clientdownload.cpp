#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/downloadfolder.h"
#include "core/s3/localfiles.h"
#include "core/s3/partialdownload.h"
#include "core/s3/retrypolicy.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

// A reply's body may end with its connection, which curl cannot tell from its end when no length
// was given: every byte must have come before the file is placed.
void checkWhole(const HttpResponse &response, qint64 received, std::optional<qint64> expected,
                const QString &name)
{
    bool known = false;
    if (response.status == 206) {
        // A part that was never asked for is no whole object, however right its own length:
        // the range's total is how long the object is.
        const QByteArray range = response.header("content-range");
        const qint64 total = range.mid(range.lastIndexOf('/') + 1).toLongLong(&known);
        if (known && total >= 0)
            expected = total;
    } else if (const qint64 length = response.header("content-length").toLongLong(&known);
               known && length >= 0) {
        expected = length;
    }
    if (!expected || *expected == received)
        return;
    throw NetworkError::cutShort(
        QStringLiteral("The file “%1” wasn’t downloaded whole: %2 bytes arrived where %3 were "
                       "expected.")
            .arg(name, QString::number(received), QString::number(*expected)));
}

} // namespace

QString R2Client::download(const QString &bucket, const QString &key, const QString &destination,
                           ExistingFilePolicy policy, const Progress &progress,
                           std::stop_token stop, std::optional<qint64> expectedSize) const
{
    if (!LocalFiles::systemPath(destination)) {
        throw FileError(QStringLiteral("“%1” can't be saved as a file name.")
                            .arg(QFileInfo(destination).fileName()));
    }
    const QFileInfo place(destination);
    DownloadFolder folder(place.absolutePath());
    return download(bucket, key, folder, place.fileName(), policy, progress, stop, expectedSize);
}

QString R2Client::download(const QString &bucket, const QString &key, DownloadFolder &folder,
                           const QString &relativePath, ExistingFilePolicy policy,
                           const Progress &progress, std::stop_token stop,
                           std::optional<qint64> expectedSize) const
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    const QString subfolder = relativePath.left(qMax<qsizetype>(slash, 0));
    const QString name = relativePath.mid(slash + 1);
    if (name.isEmpty() || !LocalFiles::systemPath(relativePath))
        throw FileError(QStringLiteral("“%1” can't be saved as a file name.").arg(name));
    // Before anything is fetched: a folder that is a link fails the file at once.
    const std::shared_ptr<const FileDescriptor> target = folder.folder(subfolder);
    const SignedRequest request = makeRequest("GET", objectPath(bucket, key));

    // Each attempt writes a file of its own, so a retry never appends to a broken body. A failed
    // attempt's file is removed as it goes out of scope; a failing status keeps its body in
    // memory for the error document and writes nothing.
    const std::unique_ptr<PartialDownload> body = RetryPolicy::run(
        [&] {
            auto file = std::make_unique<PartialDownload>(target->get(), name);
            HttpTransport::Options options;
            options.progress = progress;
            options.sink = [&file](const char *data, qint64 size) {
                file->write(data, size);
            };
            const HttpResponse response = performChecked(request, stop, options);
            checkWhole(response, file->size(), expectedSize, name);
            return file;
        },
        stop, m_retryTiming);

    QString placed;
    switch (policy) {
    case ExistingFilePolicy::keepBoth:
        // The user's own file; the private mode it was written with would lock out the group.
        placed =
            body->place(name, LocalFiles::usualFileMode(), PartialDownload::Existing::keepBoth);
        break;
    case ExistingFilePolicy::replace:
        // A file, link or empty folder there goes; a folder with content stays and the download
        // then fails. A preview copy stays the user's alone.
        placed = body->place(name, 0600, PartialDownload::Existing::replace);
        break;
    }
    QString result = folder.path();
    if (!subfolder.isEmpty())
        result += QLatin1Char('/') + subfolder;
    return result + QLatin1Char('/') + placed;
}
