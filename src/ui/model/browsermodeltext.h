#pragma once

#include <QString>

// The texts the browser model reports its failures with. Any thread.
namespace BrowserText {

// When the account's secret cannot be read for an upload or a download.
QString credentialsUnreadable();
// A file item whose name cannot be a local file name.
QString unsavableName(const QString &name);
// Entries of one upload that would give a key already given by an earlier entry.
QString duplicateUploadKeys(qsizetype count, const QString &firstKey);

} // namespace BrowserText
