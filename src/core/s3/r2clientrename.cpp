#include "core/s3/r2client.h"

#include "core/error.h"
#include "core/s3/objectkey.h"
#include "core/s3/renameerror.h"
#include "core/s3/s3error.h"

#include <exception>

namespace {

// A stopped rename ends as cancelled, never as a failure the user is shown.
void rethrowIfCancelled(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind the pointer is found, so the pointer must not be null.
    // Other types are swallowed here and the caller goes on to wrap them.
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
    }
}

} // namespace

bool R2Client::removeLeftovers(const QString &bucket, const QStringList &keys) const noexcept
{
    try {
        // The rename's stop token is not passed on, so a cancelled rename can still clean up after
        // itself.
        if (keys.size() == 1)
            deleteObject(bucket, keys.first());
        else
            deleteObjects(bucket, keys);
        return true;
    } catch (...) {
        return false;
    }
}

void R2Client::renameObject(const QString &bucket, const QString &key, const QString &newKey,
                            std::optional<qint64> size, std::stop_token stop) const
{
    if (objectExists(bucket, newKey, stop))
        throw RenameError::nameTaken(ObjectKey::name(newKey));

    std::exception_ptr copyFailure;
    try {
        copyObject(bucket, key, bucket, newKey, size, stop);
    } catch (...) {
        copyFailure = std::current_exception();
    }
    if (copyFailure) {
        const bool cleanedUp = removeLeftovers(bucket, {newKey});
        rethrowIfCancelled(copyFailure);
        throw RenameError::copyFailed(errorText(copyFailure), cleanedUp);
    }

    try {
        deleteObject(bucket, key, stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        throw RenameError::originalsNotRemoved(ObjectKey::name(newKey), errorText(error));
    }
}

void R2Client::renameFolder(const QString &bucket, const QString &prefix, const QString &newPrefix,
                            std::stop_token stop) const
{
    const ObjectPage taken = listObjects(bucket, newPrefix, std::nullopt, std::nullopt, 1, stop);
    // Asked whatever the probe found: a failure of either request is the rename's.
    const bool markerTaken = objectExists(bucket, newPrefix, stop);
    if (!taken.objects.isEmpty() || markerTaken)
        throw RenameError::nameTaken(ObjectKey::name(newPrefix));

    const QList<S3Object> objects = listEverything(bucket, prefix, kMaxKeysPerPage, stop);
    const std::optional<ObjectHead> marker = findObject(bucket, prefix, stop);
    // Without its size the marker could be taken for an empty one and its bytes lost.
    if (marker && !marker->contentLength)
        throw S3Error::unparsableResponse();

    // Every key written or tried: a copy whose reply was lost may have been made all the same.
    QStringList written;
    std::exception_ptr copyFailure;
    try {
        for (const S3Object &object : objects) {
            // The listing only returns keys below the prefix; one that is not is left alone
            // rather than given a made-up new key.
            if (!object.key.startsWith(prefix))
                continue;
            const QString newKey = newPrefix + object.key.mid(prefix.size());
            written.append(newKey);
            copyObject(bucket, object.key, bucket, newKey, object.size, stop);
        }
        if (marker && *marker->contentLength > 0) {
            written.append(newPrefix);
            copyObject(bucket, prefix, bucket, newPrefix, *marker->contentLength, stop);
        } else if (marker || objects.isEmpty()) {
            written.append(newPrefix);
            createFolder(bucket, newPrefix, stop);
        }
    } catch (...) {
        copyFailure = std::current_exception();
    }
    if (copyFailure) {
        const bool cleanedUp = written.isEmpty() || removeLeftovers(bucket, written);
        rethrowIfCancelled(copyFailure);
        throw RenameError::copyFailed(errorText(copyFailure), cleanedUp);
    }

    QStringList originals;
    for (const S3Object &object : objects)
        if (object.key.startsWith(prefix))
            originals.append(object.key);
    if (marker)
        originals.append(prefix);
    try {
        deleteObjects(bucket, originals, stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        throw RenameError::originalsNotRemoved(ObjectKey::name(newPrefix), errorText(error));
    }
}
