#pragma once

#include <QString>

#include <exception>

// The texts the browser model reports its failures with. Any thread.
namespace BrowserText {

// An error's user-facing text: our own errors carry it, anything else says what it is.
QString errorText(const std::exception &error);

// When the account's secret cannot be read for an upload or a download.
QString credentialsUnreadable();
// A file item whose name cannot be a local file name.
QString unsavableName(const QString &name);
// Entries of one upload that would give a key already given by an earlier entry.
QString duplicateUploadKeys(qsizetype count, const QString &firstKey);

} // namespace BrowserText
