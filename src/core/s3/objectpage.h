#pragma once

#include "core/s3/s3object.h"

#include <QList>
#include <QString>

#include <optional>

// One page of a bucket listing: objects, the folders the delimiter folded keys into, and what the
// next page needs.
struct ObjectPage
{
    QList<S3Object> objects;
    QList<QString> commonPrefixes;
    bool isTruncated = false;
    std::optional<QString> nextContinuationToken;
};
