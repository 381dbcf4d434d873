#pragma once

#include "core/s3/bucket.h"
#include "core/s3/objectpage.h"

#include <QByteArray>
#include <QList>

// Reads the two listing replies: ListBuckets and ListObjectsV2. Malformed entries are skipped or
// take defaults; only a body that is not XML fails (S3Error unparsableResponse).
namespace ListingReader {

QList<Bucket> buckets(const QByteArray &body);
// `requestedPrefix` lets the folder's own marker object drop out of its listing. When the reply's
// EncodingType is "url", keys and common prefixes are decoded: "+" is a space, then percent-escapes
// are UTF-8 bytes.
ObjectPage objectPage(const QByteArray &body, const QString &requestedPrefix);

// A signed 64-bit decimal: an optional sign, then digits only, in range; else 0.
qint64 decimalSize(const QString &text);

} // namespace ListingReader
