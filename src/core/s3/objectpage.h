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

// The token that asks for the page after this one; none when the listing has ended. A truncated
// page without a usable token ends it too: asking again without one would fetch the first page
// for ever.
inline std::optional<QString> nextPageToken(const ObjectPage &page)
{
    if (!page.isTruncated || !page.nextContinuationToken || page.nextContinuationToken->isEmpty())
        return std::nullopt;
    return page.nextContinuationToken;
}
