#pragma once

#include "core/s3/s3object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reply bodies as R2 sends them, for scripting a fault server.
namespace S3Replies {

// A ListBuckets reply naming these buckets, in this order.
QByteArray bucketList(const QStringList &buckets);
// One ListObjectsV2 page: files `keys`, sub-folders `folders`.
QByteArray listingPage(const QStringList &keys, const QStringList &folders, bool truncated,
                       const QString &nextToken = {});
// The same with each object's own size, date (none: left out) and ETag.
QByteArray objectPage(const QList<S3Object> &objects, const QStringList &folders, bool truncated,
                      const QString &nextToken = {});
// A multi-object delete reply that refuses these keys.
QByteArray deleteResult(const QStringList &refusedKeys);
// An S3 error document.
QByteArray error(const QString &code, const QString &message);

} // namespace S3Replies
