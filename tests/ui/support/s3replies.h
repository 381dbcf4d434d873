#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reply bodies as R2 sends them, for scripting a fault server.
namespace S3Replies {

// A ListBuckets reply naming these buckets, in this order.
QByteArray bucketList(const QStringList &buckets);
// One ListObjectsV2 page: files `keys`, sub-folders `folders`.
QByteArray listingPage(const QStringList &keys, const QStringList &folders, bool truncated,
                       const QString &nextToken = {});
// An S3 error document.
QByteArray error(const QString &code, const QString &message);

} // namespace S3Replies
