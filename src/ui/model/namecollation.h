#pragma once

#include <QByteArray>
#include <QString>

// The order of file names: numeric, case-blind, in the user's locale (English under the C and
// POSIX locales, where ICU ignores numeric mode and puts "file10" before "file2").
namespace NameCollation {

// The order of two names as a signed value. GUI thread.
int compare(const QString &a, const QString &b);
// Appends the name's sort key, ended by a zero byte: byte strings that compare (strcmp) as
// compare() orders the names. Any thread.
void appendSortKey(QByteArray &keys, const QString &name);

} // namespace NameCollation
