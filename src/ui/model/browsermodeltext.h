#pragma once

#include <QString>
#include <QStringList>

// The texts the browser model reports its failures with. Any thread.
namespace BrowserText {

// When the account's secret cannot be read for an upload or a download.
QString credentialsUnreadable();
// A file item whose name cannot be a local file name.
QString unsavableName(const QString &name);
// Entries of one upload that would give a key already given by an earlier entry.
QString duplicateUploadKeys(qsizetype count, const QString &firstKey);
// Items of a folder upload that could not be read (folders) or named (names that are not valid
// UTF-8), in walk order; the first few are named.
QString unreadableUploadItems(const QStringList &items);
// Keys of a folder download that name no file below the chosen folder (a "." or ".." piece, a
// NUL), as paths below the folder shown, in listing order; the first few are named.
QString unsavableFolderKeys(const QStringList &keys);

} // namespace BrowserText
