#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Turns chosen or dropped local paths into the files one upload sends and their object keys. A
// file gives prefix + its name; a folder gives prefix + its name + "/" + each regular file's path
// below it. Only regular files are taken (a link is judged by its target at the top level and
// never followed inside a folder); FIFOs, sockets, devices, missing paths and empty folders give
// nothing. Paths are cleaned first, so "photos/" and "photos" are one folder. Synchronous; any
// thread.
namespace UploadWalk {

struct Entry
{
    QString path;
    QString key;
    qint64 size = 0;
    bool operator==(const Entry &) const = default;
};

struct Plan
{
    QList<Entry> entries;
    // Entries left out because an earlier entry already gives their key, in walk order.
    QStringList duplicateKeys;
};

Plan plan(const QStringList &paths, const QString &prefix);

} // namespace UploadWalk
