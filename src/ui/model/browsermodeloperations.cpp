// The browser's operations on the bucket: new folders, deletion, rename, previews and links.

#include "ui/model/browsermodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/s3/localfiles.h"
#include "core/s3/objectpage.h"
#include "core/s3/privatetempfolder.h"
#include "core/s3/r2client.h"
#include "ui/model/browsermodeltext.h"
#include "ui/model/clipboard.h"
#include "ui/model/renameerror.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Every object below the prefix at any depth, in listing order, page after page.
QCoro::Task<QList<S3Object>> listEverything(std::shared_ptr<R2Client> client, QString bucket,
                                            QString prefix)
{
    QList<S3Object> objects;
    std::optional<QString> token;
    while (true) {
        auto request = runOnPool([client, bucket, prefix, token] {
            return client->listObjects(bucket, prefix, std::nullopt, token,
                                       BrowserModel::kPageSize);
        });
        const ObjectPage page = co_await request;
        objects.append(page.objects);
        token = nextPageToken(page);
        if (!token)
            break;
    }
    co_return objects;
}

// The folder's name for a folder key, the last path component for a file key.
QString currentName(const BrowserItem &item)
{
    const QString path = item.isFolder ? item.key.chopped(item.key.isEmpty() ? 0 : 1) : item.key;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Up to and including the last "/" of the key (a folder's own "/" aside); "" at the root.
QString parentPrefix(const QString &key)
{
    const QString path = key.endsWith(QLatin1Char('/')) ? key.chopped(1) : key;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

void BrowserModel::createFolder(const QString &name)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    runCreateFolder(*shown, m_prefix + name);
}

QCoro::Task<> BrowserModel::runCreateFolder(Target target, QString key)
{
    const std::stop_token alive = m_operations.token();
    try {
        const std::shared_ptr<R2Client> client = clientFor(target.account);
        auto request =
            runOnPool([client, bucket = target.bucket, key] { client->createFolder(bucket, key); });
        co_await request;
    } catch (const std::exception &error) {
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
        co_return;
    }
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

QCoro::Task<> BrowserModel::runDelete(Target target, QList<BrowserItem> items)
{
    const std::stop_token alive = m_operations.token();
    try {
        const std::shared_ptr<R2Client> client = clientFor(target.account);
        // Every key first: a failed listing must leave everything in place.
        QStringList keys;
        for (const BrowserItem &item : std::as_const(items)) {
            if (!item.isFolder) {
                keys.append(item.key);
                continue;
            }
            const QList<S3Object> below = co_await listEverything(client, target.bucket, item.key);
            for (const S3Object &object : below)
                keys.append(object.key);
            keys.append(item.key);
        }
        auto request = runOnPool(
            [client, bucket = target.bucket, keys] { client->deleteObjects(bucket, keys); });
        co_await request;
    } catch (const std::exception &error) {
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
        co_return;
    }
    if (alive.stop_requested())
        co_return;
    setSelection({});
    load();
}

void BrowserModel::rename(const BrowserItem &item, const QString &newName)
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    if (newName.isEmpty() || newName.normalized(QString::NormalizationForm_C) ==
                                 currentName(item).normalized(QString::NormalizationForm_C))
        return;
    runRename(*shown, item, parentPrefix(item.key), newName);
}

QCoro::Task<> BrowserModel::runRename(Target target, BrowserItem item, QString parent,
                                      QString newName)
{
    const std::stop_token alive = m_operations.token();
    const QString bucket = target.bucket;
    std::optional<QString> failure;
    try {
        const std::shared_ptr<R2Client> client = clientFor(target.account);
        // Named first: g++ 12 mishandles temporaries inside a co_await expression.
        const QString newKey = parent + newName + (item.isFolder ? u"/"_s : QString());
        auto renaming = item.isFolder ? renameFolder(client, bucket, item, newKey, newName)
                                      : renameFile(client, bucket, item, newKey, newName);
        co_await renaming;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (alive.stop_requested())
        co_return;
    // The reload clears the message; the failure is set after it so that it stays.
    load();
    if (failure)
        setErrorMessage(*failure);
}

QCoro::Task<> BrowserModel::renameFile(std::shared_ptr<R2Client> client, QString bucket,
                                       BrowserItem item, QString newKey, QString newName)
{
    auto exists =
        runOnPool([client, bucket, newKey] { return client->objectExists(bucket, newKey); });
    if (co_await exists)
        throw RenameError::nameTaken(newName);

    std::optional<QString> copyFailure;
    try {
        auto copy = runOnPool([client, bucket, item, newKey] {
            client->copyObject(bucket, item.key, bucket, newKey, item.size);
        });
        co_await copy;
    } catch (const std::exception &error) {
        copyFailure = errorText(error);
    }
    if (copyFailure) {
        bool cleanedUp = true;
        try {
            auto remove =
                runOnPool([client, bucket, newKey] { client->deleteObject(bucket, newKey); });
            co_await remove;
        } catch (const std::exception &) {
            cleanedUp = false;
        }
        throw RenameError::copyFailed(*copyFailure, cleanedUp);
    }

    std::optional<QString> deleteFailure;
    try {
        auto remove =
            runOnPool([client, bucket, key = item.key] { client->deleteObject(bucket, key); });
        co_await remove;
    } catch (const std::exception &error) {
        deleteFailure = errorText(error);
    }
    if (deleteFailure)
        throw RenameError::originalsNotRemoved(newName, *deleteFailure);
}

QCoro::Task<> BrowserModel::renameFolder(std::shared_ptr<R2Client> client, QString bucket,
                                         BrowserItem item, QString newPrefix, QString newName)
{
    const QString oldPrefix = item.key;
    auto probe = runOnPool([client, bucket, newPrefix] {
        return client->listObjects(bucket, newPrefix, std::nullopt, std::nullopt, 1);
    });
    const ObjectPage probed = co_await probe;
    auto markerProbe =
        runOnPool([client, bucket, newPrefix] { return client->objectExists(bucket, newPrefix); });
    const bool newMarkerExists = co_await markerProbe;
    if (!probed.objects.isEmpty() || newMarkerExists)
        throw RenameError::nameTaken(newName);

    const QList<S3Object> objects = co_await listEverything(client, bucket, oldPrefix);
    auto markerCheck =
        runOnPool([client, bucket, oldPrefix] { return client->objectExists(bucket, oldPrefix); });
    const bool hadMarker = co_await markerCheck;

    QStringList copies;
    std::optional<QString> copyFailure;
    try {
        for (const S3Object &object : objects) {
            // The listing only returns keys below the prefix; one that is not is left alone
            // rather than given a made-up new key.
            if (!object.key.startsWith(oldPrefix))
                continue;
            const QString newKey = newPrefix + object.key.mid(oldPrefix.size());
            auto copy = runOnPool([client, bucket, object, newKey] {
                client->copyObject(bucket, object.key, bucket, newKey, object.size);
            });
            co_await copy;
            copies.append(newKey);
        }
        if (hadMarker || objects.isEmpty()) {
            auto marker =
                runOnPool([client, bucket, newPrefix] { client->createFolder(bucket, newPrefix); });
            co_await marker;
        }
    } catch (const std::exception &error) {
        copyFailure = errorText(error);
    }
    if (copyFailure) {
        bool cleanedUp = true;
        if (!copies.isEmpty()) {
            try {
                auto rollBack =
                    runOnPool([client, bucket, copies] { client->deleteObjects(bucket, copies); });
                co_await rollBack;
            } catch (const std::exception &) {
                cleanedUp = false;
            }
        }
        throw RenameError::copyFailed(*copyFailure, cleanedUp);
    }

    QStringList originals;
    for (const S3Object &object : objects)
        if (object.key.startsWith(oldPrefix))
            originals.append(object.key);
    if (hadMarker)
        originals.append(oldPrefix);
    std::optional<QString> deleteFailure;
    try {
        auto remove =
            runOnPool([client, bucket, originals] { client->deleteObjects(bucket, originals); });
        co_await remove;
    } catch (const std::exception &error) {
        deleteFailure = errorText(error);
    }
    if (deleteFailure)
        throw RenameError::originalsNotRemoved(newName, *deleteFailure);
}

void BrowserModel::quickLook(const BrowserItem &item)
{
    const std::optional<Target> shown = target();
    if (!shown || item.isFolder)
        return;
    std::shared_ptr<R2Client> client;
    try {
        client = clientFor(shown->account);
    } catch (const std::exception &) {
        return;
    }
    // One folder per bucket and version, so a changed object never shows an old copy.
    const QString bucketPiece =
        LocalFiles::safeRelativePath(shown->bucket).value_or(QStringLiteral("bucket"));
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
    const QString fileName = item.key.mid(item.key.lastIndexOf(QLatin1Char('/')) + 1);
    const std::optional<QString> destination = LocalFiles::destination(versionFolder, fileName);
    if (!destination)
        return;
    runQuickLook(client, shown->bucket, item, *destination);
}

QCoro::Task<> BrowserModel::runQuickLook(std::shared_ptr<R2Client> client, QString bucket,
                                         BrowserItem item, QString destination)
{
    const std::stop_token alive = m_operations.token();
    if (!item.etag.isEmpty() && QFileInfo(destination).isFile()) {
        setQuickLookUrl(QUrl::fromLocalFile(destination));
        co_return;
    }
    try {
        auto fetch = runOnPool([client, bucket, item, destination] {
            // A replaced file keeps the private mode of the download's temporary file.
            return client->download(bucket, item.key, destination,
                                    R2Client::ExistingFilePolicy::replace);
        });
        const QString saved = co_await fetch;
        if (!alive.stop_requested())
            setQuickLookUrl(QUrl::fromLocalFile(saved));
    } catch (const std::exception &error) {
        if (!alive.stop_requested())
            setErrorMessage(errorText(error));
    }
}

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
    m_services.clipboard->setText(link->toString(QUrl::FullyEncoded));
    return true;
}
