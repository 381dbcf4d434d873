#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// What a drop onto the browser may carry: local files and folders only, each a file URL without
// a host. Any thread.
namespace FileDrop {

// True when there is at least one URL and every one names a local file.
bool accepts(const QList<QUrl> &urls);
// The local paths of an accepted drop, in the drop's order; empty for any other drop.
QStringList localPaths(const QList<QUrl> &urls);

} // namespace FileDrop
