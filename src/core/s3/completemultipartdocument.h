#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One uploaded (or copied) part of a multipart upload: its number, counted from 1, and its ETag
// without double quotes.
struct CompletedPart
{
    int partNumber = 0;
    QString etag;
    bool operator==(const CompletedPart &) const = default;
};

// The CompleteMultipartUpload request body: the parts in the order given, each ETag between
// double quotes with "&", "<" and ">" escaped, no XML declaration and no white space between
// elements. Any thread.
namespace CompleteMultipartDocument {

QByteArray build(const QList<CompletedPart> &parts);

} // namespace CompleteMultipartDocument
