#pragma once

#include "core/s3/s3object.h"

#include <QList>
#include <QSet>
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

// The token that asks for the page after this one, added to `sent` (the tokens this listing has
// sent so far); none when the listing has ended. A listing ends when its server stops making
// progress: a truncated page without a usable token (asking again without one would start over)
// or with a token already sent (the same pages would come round for ever) throws
// S3Error::unparsableResponse(), which fails the listing as any failed page does.
std::optional<QString> nextPageToken(const ObjectPage &page, QSet<QString> &sent);
