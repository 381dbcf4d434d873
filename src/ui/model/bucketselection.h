#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// The bucket chosen in the sidebar: the Account::id (not the Cloudflare account ID) and the
// bucket's name. Plain value, any thread.
struct BucketSelection
{
    QUuid accountID;
    QString bucketName;

    bool operator==(const BucketSelection &) const = default;
};

inline size_t qHash(const BucketSelection &selection, size_t seed = 0)
{
    return qHashMulti(seed, selection.accountID, selection.bucketName);
}
