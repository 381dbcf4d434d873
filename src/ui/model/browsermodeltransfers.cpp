// The browser's uploads and downloads: every file becomes one transfer of the shared queue.

#include "ui/model/browsermodel.h"

#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/s3/downloadfolder.h"
#include "core/s3/localfiles.h"
#include "core/s3/objectkey.h"
#include "core/s3/r2client.h"
#include "core/transfers/transfermanager.h"
#include "ui/model/appsettings.h"
#include "ui/model/browsermodeltext.h"
#include "ui/model/filepanels.h"
#include "ui/model/filetypes.h"
#include "ui/model/uploadwalk.h"

#include <QPointer>
#include <QStandardPaths>

namespace {

// "multipartThresholdMB" in bytes; absent, negative or too large for bytes: the default.
qint64 multipartThreshold()
{
    // Read from the settings at each call, so a changed setting applies from the next upload on.
    const std::optional<int> megabytes =
        AppSettings::integer(QString::fromLatin1(BrowserModel::kMultipartThresholdKey));
    if (!megabytes || *megabytes < 0)
        return BrowserModel::kDefaultMultipartThreshold;
    // Widened before the multiplication: 4096 MB is 4294967296 bytes, which does not fit in an
    // int. Zero is accepted and passed on as a threshold of 0.
    return qint64(*megabytes) * 1048576;
}

} // namespace

// What went wrong in one download, shared by the coroutines of all its folders. Each of them shows
// the whole text, so a later message repeats the earlier problems instead of hiding them.
struct BrowserModel::FolderDownloadReport
{
    // Error texts, each kept once: several folders failing for the same reason add one sentence.
    QStringList failures;
    // Keys below their folder that name no file there, in listing order.
    QStringList unsavable;

    // The failures come first, then one sentence for all the unsavable keys together. With
    // neither, the text is empty.
    QString text() const
    {
        QStringList parts = failures;
        if (!unsavable.isEmpty())
            parts.append(BrowserText::unsavableFolderKeys(unsavable));
        return parts.join(QLatin1Char(' '));
    }
};

void BrowserModel::uploadPanel()
{
    if (!m_bucket || !m_services.panels)
        return;
    const QString message = QStringLiteral("Choose files or folders to upload to ") + *m_bucket +
                            QLatin1Char('/') + m_prefix;
    // The panel may answer after the model is gone, hence the QPointer, which is then null. An
    // empty list starts nothing.
    m_services.panels->chooseUploadItems(
        nullptr, message, [self = QPointer<BrowserModel>(this)](const QStringList &paths) {
            if (self && !paths.isEmpty())
                self->upload(paths);
        });
}

// Plans the whole upload first, then queues one transfer per entry and reports what the plan left
// out. The transfers run later and on their own; this method does not wait for them.
void BrowserModel::upload(const QStringList &paths)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    // One client serves every file of this upload; each queued transfer shares its ownership and
    // keeps it alive.
    const std::shared_ptr<R2Client> client = clientForCommand(shown->account);
    if (!client)
        return;
    // Read once, so that all files of one upload follow the same threshold even if the setting
    // changes while they wait.
    const qint64 threshold = multipartThreshold();
    const UploadWalk::Plan plan = UploadWalk::plan(paths, m_prefix);
    const QString bucket = shown->bucket;
    for (const UploadWalk::Entry &entry : plan.entries) {
        const QString name = entry.name();
        const QString contentType = FileTypes::uploadContentType(name);
        // Opened when the transfer starts: a walk of many files holds no descriptor for each.
        m_transfers->enqueue(
            Transfer::Kind::Upload, name, bucket + QLatin1Char('/') + entry.key, entry.size,
            [client, source = entry.source(), bucket, key = entry.key, contentType,
             threshold](std::stop_token stop, TransferManager::Progress progress) {
                // Everything used here was captured by value and the model was not, so a queued
                // transfer can outlive the browser that started it.
                client->upload(source, bucket, key, contentType, threshold, progress, stop);
            });
    }
    // Skipped items do not hold back the others, which are already queued at this point.
    QStringList messages;
    if (!plan.duplicateKeys.isEmpty()) {
        messages.append(BrowserText::duplicateUploadKeys(plan.duplicateKeys.size(),
                                                         plan.duplicateKeys.first()));
    }
    if (!plan.unreadable.isEmpty())
        messages.append(BrowserText::unreadableUploadItems(plan.unreadable));
    // Joined into one message, because setting a second would replace the first.
    if (!messages.isEmpty())
        setErrorMessage(messages.join(QLatin1Char(' ')));
}

void BrowserModel::downloadPanel(const QList<BrowserItem> &items)
{
    if (items.isEmpty() || !m_services.panels)
        return;
    // An absent and an empty setting are treated alike: both lead to the system's download folder.
    QString start =
        AppSettings::string(QString::fromLatin1(kDownloadFolderKey)).value_or(QString());
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The items are copied into the callback, so a selection changed while the panel is open does
    // not change what is downloaded.
    m_services.panels->chooseDownloadFolder(
        nullptr, QString(), start,
        [self = QPointer<BrowserModel>(this), items](const QString &folder) {
            if (self && !folder.isEmpty())
                self->download(items, folder);
        });
}

// Files are queued at once; each folder starts a coroutine that lists it and queues its files as
// they are found. Both ways end in enqueueDownload.
void BrowserModel::download(const QList<BrowserItem> &items, const QString &folder)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    const std::shared_ptr<R2Client> client = clientForCommand(shown->account);
    if (!client)
        return;
    // Copied because the folder listings go on while the user may move elsewhere, which changes
    // m_prefix.
    const QString shownPrefix = m_prefix;
    // One for the whole download: its folders are made and checked once, for every file.
    const auto chosen = std::make_shared<DownloadFolder>(folder);
    // Shared ownership, since the folder coroutines can still be running when this method has
    // returned.
    const auto report = std::make_shared<FolderDownloadReport>();
    for (const BrowserItem &item : items) {
        if (item.isFolder) {
            // Not awaited: the loop goes on at the first suspension, so several folders are listed
            // side by side.
            runFolderDownload(client, shown->bucket, item.key, shownPrefix, chosen, report);
            continue;
        }
        const QString name = item.name();
        // Checked before queueing, so a name that cannot be saved costs only its own item and the
        // loop continues.
        if (!LocalFiles::destination(folder, name)) {
            setErrorMessage(BrowserText::unsavableName(name));
            continue;
        }
        enqueueDownload(client, shown->bucket,
                        S3Object{item.key, item.size, item.modified, item.etag}, chosen, name);
    }
}

QCoro::Task<> BrowserModel::runFolderDownload(std::shared_ptr<R2Client> client, QString bucket,
                                              QString folderKey, QString shownPrefix,
                                              std::shared_ptr<DownloadFolder> folder,
                                              std::shared_ptr<FolderDownloadReport> report)
{
    const std::stop_token alive = m_operations.token();
    // Paths stay relative to the folder shown when the download began; a folder that is not
    // below it (never the case for a listed one) keeps its own name.
    QString base = shownPrefix;
    // Guards the cut by length below, which is right only when the key really starts with the
    // base.
    if (!folderKey.startsWith(base))
        base = ObjectKey::parent(folderKey);
    // Each page's files are queued as the page comes, so the first downloads start while the
    // listing goes on, and a later page's failure leaves what earlier pages queued.
    std::optional<QString> token;
    QSet<QString> sent;
    // The report is shared, so it may already hold keys from other folders. Only growth since this
    // point brings up the message at the end.
    const qsizetype unsavableBefore = report->unsavable.size();
    // The first request carries no token; each later one carries that of the page before, until a
    // page gives none.
    do {
        auto request = runOnPool([client, bucket, folderKey, token, alive] {
            return client->listObjects(bucket, folderKey, std::nullopt, token, kPageSize, alive);
        });
        // Called only when no stop has been requested, as it uses the model. It shows the whole
        // report, not just the new error.
        const auto fail = [this, &report](const std::exception &error) {
            if (const QString text = errorText(error); !report->failures.contains(text))
                report->failures.append(text);
            setErrorMessage(report->text());
        };
        ObjectPage page;
        try {
            page = co_await request;
        } catch (const std::exception &error) {
            // After a stop the request may end in an exception too; that one is not a failure to
            // report.
            if (!alive.stop_requested())
                fail(error);
            co_return;
        }
        // Nothing may be queued once a stop was requested, even if the page arrived whole.
        if (alive.stop_requested())
            co_return;
        for (const S3Object &object : std::as_const(page.objects)) {
            // Folder markers make no local folder.
            if (ObjectKey::isFolder(object.key) || !object.key.startsWith(base))
                continue;
            // With "docs/" shown and "docs/a/" downloaded, the object "docs/a/b.txt" becomes
            // "a/b.txt", so the folder's own name is kept below the chosen folder.
            const QString relativeKey = object.key.mid(base.size());
            if (const std::optional<QString> relative =
                    LocalFiles::folderDownloadPath(relativeKey)) {
                enqueueDownload(client, bucket, object, folder, *relative);
            } else {
                // Collected rather than told at once, so that many such keys end in one message.
                report->unsavable.append(relativeKey);
            }
        }
        try {
            // The same set is passed for every page, so the check can look back over the whole
            // listing. An exception ends the listing, but this page's files are already queued.
            // Nothing was awaited since the last stop check, so the handler asks for none.
            token = nextPageToken(page, sent);
        } catch (const std::exception &error) {
            fail(error);
            co_return;
        }
    } while (token);
    // Told once the listing has ended, as a folder upload tells what it could not read.
    if (report->unsavable.size() > unsavableBefore)
        setErrorMessage(report->text());
}

// The one place where downloads enter the queue, for single files and folder contents alike.
void BrowserModel::enqueueDownload(const std::shared_ptr<R2Client> &client, const QString &bucket,
                                   const S3Object &object,
                                   const std::shared_ptr<DownloadFolder> &folder,
                                   const QString &relativePath)
{
    // The queue shows only the last piece of the key; the place on disk comes from relativePath,
    // which may have subfolders.
    const QString name = ObjectKey::name(object.key);
    m_transfers->enqueue(
        Transfer::Kind::Download, name, bucket + QLatin1Char('/') + object.key, object.size,
        [client, bucket, key = object.key, size = object.size, folder,
         relativePath](std::stop_token stop, TransferManager::Progress progress) {
            // keepBoth, unlike the preview's replace: the chosen folder belongs to the user, and a
            // file already there must survive. The captured pointer keeps the DownloadFolder alive
            // until its last transfer is gone.
            client->download(bucket, key, *folder, relativePath,
                             R2Client::ExistingFilePolicy::keepBoth, progress, stop, size);
        });
}
