#include "core/s3/r2client.h"

#include "core/s3/deletedocument.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

namespace {

constexpr qsizetype kKeysPerRequest = 1000;

} // namespace

void R2Client::deleteObjects(const QString &bucket, const QStringList &keys,
                             std::stop_token stop) const
{
    QStringList batch;
    // Strictly one batch after the other: a failing batch stops the rest.
    const auto sendBatch = [&] {
        if (batch.isEmpty())
            return;
        const QByteArray document = DeleteDocument::build(batch);
        batch.clear();
        // Only a DeleteResult says what was deleted; anything else is no proof of it.
        const auto result = sendForResult(
            makeRequest("POST", bucketPath(bucket), {{QStringLiteral("delete"), std::nullopt}},
                        {{QStringLiteral("content-md5"), DeleteDocument::contentMD5(document)}},
                        document),
            {u"DeleteResult"}, stop);
        if (const std::optional<S3Error> failures = S3Error::deleteFailures(*result))
            throw *failures;
    };
    for (const QString &key : keys) {
        // A key that XML cannot carry (U+0001, say) has no place in a batch: it goes alone, in
        // its place, so the keys after it stay when it fails.
        if (!DeleteDocument::canCarry(key)) {
            sendBatch();
            deleteObject(bucket, key, stop);
            continue;
        }
        batch.append(key);
        if (batch.size() == kKeysPerRequest)
            sendBatch();
    }
    sendBatch();
}

void R2Client::deleteItems(const QString &bucket, const QList<DeletionItem> &items,
                           std::stop_token stop) const
{
    QStringList keys;
    for (const DeletionItem &item : items) {
        if (item.isFolder) {
            const QList<S3Object> below = listEverything(bucket, item.key, kMaxKeysPerPage, stop);
            for (const S3Object &object : below)
                keys.append(object.key);
        }
        keys.append(item.key);
    }
    deleteObjects(bucket, keys, stop);
}
