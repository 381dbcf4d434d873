// The browser's operations on the bucket: new folders, deletion, rename, previews and links.

#include "ui/model/browsermodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/s3/localfiles.h"
#include "core/s3/objectkey.h"
#include "core/s3/privatetempfolder.h"
#include "core/s3/r2client.h"
#include "ui/model/browsermodeltext.h"
#include "ui/model/clipboard.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// The key is the prefix shown at the call followed by the name: with "a/b/" shown, "c" gives
// "a/b/c". The target and key go by value into the coroutine, so moving to another folder
// meanwhile does not redirect the request.
void BrowserModel::createFolder(const QString &name)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    runCreateFolder(*shown, m_prefix + name);
}

// Parameters are taken by value because the coroutine outlives the call that started it; a
// reference would dangle after the first suspension.
QCoro::Task<> BrowserModel::runCreateFolder(Target target, QString key)
{
    // Copied before the first suspension, so that it can be asked after each co_await without
    // reading a member of the model.
    const std::stop_token alive = m_operations.token();
    try {
        auto made = m_accounts->client(target.account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (alive.stop_requested())
            co_return;
        // The pool thread gets copies of all it needs and no pointer to the model, whose state
        // belongs to the thread that resumes this coroutine.
        auto request = runOnPool([client, bucket = target.bucket, key, alive] {
            client->createFolder(bucket, key, alive);
        });
        co_await request;
    } catch (const std::exception &error) {
        // An error that arrives after the stop is dropped, since nobody is waiting for its
        // message.
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
        co_return;
    }
    // Reached only on success; a failure has returned above and leaves the listing as it was.
    if (!alive.stop_requested())
        load();
}

void BrowserModel::deleteItems(const QList<BrowserItem> &items)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    runDelete(*shown, items);
}

// Follows the same steps as runCreateFolder: get the client, do the work on the pool, and ask the
// token after every co_await before touching the model.
QCoro::Task<> BrowserModel::runDelete(Target target, QList<BrowserItem> items)
{
    const std::stop_token alive = m_operations.token();
    QList<R2Client::DeletionItem> deleted;
    deleted.reserve(items.size());
    // Only the key and the folder flag go to the client; the flag is what tells a folder from a
    // single object there.
    for (const BrowserItem &item : std::as_const(items))
        deleted.append({item.key, item.isFolder});
    try {
        auto made = m_accounts->client(target.account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (alive.stop_requested())
            co_return;
        auto request = runOnPool([client, bucket = target.bucket, deleted, alive] {
            client->deleteItems(bucket, deleted, alive);
        });
        co_await request;
    } catch (const std::exception &error) {
        // A failure returns before the selection is cleared, so the user still has the same items
        // selected and can try again.
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
        co_return;
    }
    if (alive.stop_requested())
        co_return;
    // The selected items no longer exist, so the selection is emptied before the reload.
    setSelection({});
    load();
}

void BrowserModel::rename(const BrowserItem &item, const QString &newName)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    // Both names are compared in composed form: "é" typed as "e" plus a combining accent equals
    // the single character, and no request is made. The name is sent as typed, not in the
    // normalized form.
    if (newName.isEmpty() || newName.normalized(QString::NormalizationForm_C) ==
                                 item.name().normalized(QString::NormalizationForm_C))
        return;
    // Only the last piece of the key changes, and a folder keeps its closing slash: below the
    // parent "a/", the new name "c" gives "a/c" for an object and "a/c/" for a folder.
    runRename(*shown, item,
              ObjectKey::parent(item.key) + newName + (item.isFolder ? u"/"_s : QString()));
}

// Unlike creation and deletion, a rename reloads the listing after a failure too, so that the rows
// show what the bucket holds by then.
QCoro::Task<> BrowserModel::runRename(Target target, BrowserItem item, QString newKey)
{
    const std::stop_token alive = m_operations.token();
    // Carries the error text out of the handler, past the reload.
    std::optional<QString> failure;
    try {
        auto made = m_accounts->client(target.account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (alive.stop_requested())
            co_return;
        auto renaming = runOnPool([client, bucket = target.bucket, item, newKey, alive] {
            if (item.isFolder)
                client->renameFolder(bucket, item.key, newKey, alive);
            else
                client->renameObject(bucket, item.key, newKey, item.size, alive);
        });
        co_await renaming;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // Covers both outcomes: after a stop neither the reload nor the message may touch the model.
    if (alive.stop_requested())
        co_return;
    // The reload clears the message; the failure is set after it so that it stays.
    load();
    if (failure)
        setErrorMessage(*failure);
}

// Works out where the local copy belongs and leaves the fetching to runQuickLook. Folders have no
// preview.
void BrowserModel::quickLook(const BrowserItem &item)
{
    const std::optional<Target> shown = target();
    if (!shown || item.isFolder)
        return;
    std::shared_ptr<R2Client> client;
    try {
        // Without a client the preview simply does not open; no message is set.
        client = clientFor(shown->account);
    } catch (const std::exception &) {
        return;
    }
    // One folder per bucket and version, so a changed object never shows an old copy.
    const QString bucketPiece =
        LocalFiles::safeRelativePath(shown->bucket).value_or(QStringLiteral("bucket"));
    // The ETag names the version. Bucket "photos", ETag "abc" and name "x.png" end in
    // "photos/abc/x.png" when the pieces pass unchanged. A piece that cannot be a path is replaced
    // by a fixed word.
    const QString versionPiece =
        item.etag.isEmpty()
            ? QStringLiteral("current")
            : LocalFiles::safeRelativePath(item.etag).value_or(QStringLiteral("current"));
    QString versionFolder;
    try {
        versionFolder = privateTempFolder() + QStringLiteral("/Cairnbox-QuickLook/") + bucketPiece +
                        QLatin1Char('/') + versionPiece;
    } catch (const std::exception &error) {
        // No private place for the copy: never fall back to a shared one.
        setErrorMessage(errorText(error));
        return;
    }
    // A name that gives no local path ends the preview here, before anything is requested.
    const std::optional<QString> destination = LocalFiles::destination(versionFolder, item.name());
    if (!destination)
        return;
    runQuickLook(client, shown->bucket, item, *destination);
}

QCoro::Task<> BrowserModel::runQuickLook(std::shared_ptr<R2Client> client, QString bucket,
                                         BrowserItem item, QString destination)
{
    const std::stop_token alive = m_operations.token();
    // A file already in an ETag's folder is that version and is shown without a download. Without
    // an ETag every version shares the "current" folder, so an existing file proves nothing and is
    // fetched again. Nothing has been awaited yet, so the token need not be asked.
    if (!item.etag.isEmpty() && QFileInfo(destination).isFile()) {
        setQuickLookUrl(QUrl::fromLocalFile(destination));
        co_return;
    }
    try {
        auto fetch = runOnPool([client, bucket, item, destination, alive] {
            // A replaced file keeps the private mode of the download's temporary file.
            return client->download(bucket, item.key, destination,
                                    R2Client::ExistingFilePolicy::replace, {}, alive, item.size);
        });
        // The path shown is the one the download reports, not the one asked for.
        const QString saved = co_await fetch;
        if (!alive.stop_requested())
            setQuickLookUrl(QUrl::fromLocalFile(saved));
    } catch (const std::exception &error) {
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
    }
}

// Runs in the caller without awaiting anything. No target, a folder and a failure all give the
// same empty result, so the caller cannot tell them apart.
std::optional<QUrl> BrowserModel::presignedUrl(const BrowserItem &item, qint64 seconds) const
{
    const std::optional<Target> shown = target();
    if (!shown || item.isFolder)
        return std::nullopt;
    try {
        return clientFor(shown->account)->presignedURL(shown->bucket, item.key, seconds);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool BrowserModel::copyPresignedUrl(const BrowserItem &item, qint64 seconds)
{
    const std::optional<QUrl> link = presignedUrl(item, seconds);
    if (!link || !m_services.clipboard)
        return false;
    // The fully encoded form keeps every percent escape. The default form of toString decodes some
    // of them for reading, and a signed link must be sent exactly as it was signed.
    m_services.clipboard->setText(link->toString(QUrl::FullyEncoded));
    return true;
}
