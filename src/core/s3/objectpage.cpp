/*
 * Decides whether a listing goes on, recording each token in the caller's set so that a repeat is
 * noticed.
 */
#include "core/s3/objectpage.h"

#include "core/s3/s3error.h"

std::optional<QString> nextPageToken(const ObjectPage &page, QSet<QString> &sent)
{
    if (!page.isTruncated)
        return std::nullopt;
    const std::optional<QString> &token = page.nextContinuationToken;
    if (!token || token->isEmpty() || sent.contains(*token))
        throw S3Error::unparsableResponse();
    sent.insert(*token);
    return token;
}
