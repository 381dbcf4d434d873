#pragma once

#include "core/s3/uploadsource.h"

#include <QList>
#include <QString>
#include <QStringList>

// Turns chosen or dropped local paths into the files one upload sends and their object keys. A
// file gives prefix + its name; a folder gives prefix + its name + "/" + each regular file's path
// below it. Only regular files are taken (a link is judged by its target at the top level and
// never followed inside a folder); FIFOs, sockets, devices, missing paths and empty folders give
// nothing. Paths are cleaned first, so "photos/" and "photos" are one folder. Folders are read
// by descriptor, one piece at a time, so a name that is not valid UTF-8 is still found (and
// reported: it cannot become a key). Files are not opened here: each upload opens its own when it
// starts, and refuses a given path that is no longer the item the walk found there. Synchronous;
// any thread.
namespace UploadWalk {

struct Entry
{
    QString top;   // the path given (cleaned)
    QString below; // the file's path inside the folder `top`; empty when `top` is the file
    QString key;
    qint64 size = 0;
    UploadSource::Identity walked; // what `top` was when walked
    QString name() const;
    UploadSource source() const { return UploadSource(top, below, walked); }
};

struct Plan
{
    QList<Entry> entries;
    // Entries left out because an earlier entry already gives their key, in walk order.
    QStringList duplicateKeys;
    // What a folder's walk could not read (a folder) or name (a name that is not valid UTF-8),
    // as the path from the given folder's name ("Photos/private"), in walk order.
    QStringList unreadable;
};

Plan plan(const QStringList &paths, const QString &prefix);

} // namespace UploadWalk
