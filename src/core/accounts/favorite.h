#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// A bookmarked place: a bucket root (empty prefix) or a folder ("photos/2024/") of one connected
// account. Plain value, any thread. Identity is `id`; equality compares all five fields.
struct Favorite
{
    QUuid id = QUuid::createUuid();
    QUuid accountID; // Account::id, not the Cloudflare account ID
    QString bucket;
    QString prefix;
    QString name; // the sidebar label

    bool operator==(const Favorite &) const = default;
};

inline size_t qHash(const Favorite &favorite, size_t seed = 0)
{
    return qHashMulti(seed, favorite.id, favorite.accountID, favorite.bucket, favorite.prefix,
                      favorite.name);
}
