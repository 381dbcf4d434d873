#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The fields of a ListObjectsV2 reply exactly as written, read straight from the XML tokens: a
// page holds thousands of elements, and a node tree of them would cost more than the tokenising.
// The rules are XmlNode's: the first element of a name counts, an element's text is its own
// character data (CDATA aside), untrimmed, and the body must be one well-formed document without
// a DTD, nesting at most XmlNode::kMaxDepth levels, whose root is a ListBucketResult without a
// namespace or in the S3 one; blanks before it are skipped. Any thread.
struct ListingScan
{
    // One Contents element's first child of each name; absent when it has none.
    struct Entry
    {
        std::optional<QString> key;
        std::optional<QString> size;
        std::optional<QString> lastModified;
        std::optional<QString> etag;
    };

    std::optional<QString> isTruncated;
    std::optional<QString> nextContinuationToken;
    std::optional<QString> encodingType;
    // The first Prefix of each CommonPrefixes element that has one.
    QList<QString> commonPrefixes;
    QList<Entry> contents;

    // Throws S3Error::unparsableResponse for a body that breaks the rules above.
    static ListingScan read(const QByteArray &body);
};
