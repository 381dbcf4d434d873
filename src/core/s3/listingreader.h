#pragma once

#include "core/s3/bucket.h"
#include "core/s3/objectpage.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Reads the two listing replies: ListBuckets and ListObjectsV2. Entries without a key are skipped
// and missing fields take defaults; a body that is not XML or not the listing's own document (its
// root without a namespace or in the S3 one), or a page whose names or sizes cannot be what the
// server meant, fails (S3Error unparsableResponse).
namespace ListingReader {

QList<Bucket> buckets(const QByteArray &body);
// `requestedPrefix` lets the folder's own marker object drop out of its listing. When the reply's
// EncodingType is "url", keys and common prefixes are decoded: "+" is a space, then percent-escapes
// are UTF-8 bytes; a malformed escape or bytes that are not UTF-8 fail the page. So does a Size
// that decimalSize() refuses (an entry without one has size 0).
ObjectPage objectPage(const QByteArray &body, const QString &requestedPrefix);

// A byte count: ASCII digits only, within qint64; none for anything else (a sign included).
std::optional<qint64> decimalSize(const QString &text);

} // namespace ListingReader
