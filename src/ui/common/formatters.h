#pragma once

#include <QDateTime>
#include <QKeyCombination>
#include <QString>

// The texts every view shows for sizes, dates and speeds, in the user's locale. Any thread: the
// date pattern is built once, safely, on first use.
namespace Formatters {

// A file size in decimal units, as file managers show it: "Zero KB", "1 byte", "999 bytes",
// "12 KB", "1.2 MB", "1.23 GB".
QString byteCount(qint64 bytes);
// The medium date with the short time, in the user's time zone ("Dec 19, 2026, 5:01 AM").
QString date(const QDateTime &date);
// The byte count of whole bytes per second (the fraction dropped) followed by "/s"; a value that
// is not finite or not representable counts as zero.
QString speed(double bytesPerSecond);
// An integer with the locale's digit grouping ("25,000").
QString integer(qint64 value);
// A key combination as the menus show it on this desktop ("Ctrl+Shift+N").
QString keys(QKeyCombination combination);

} // namespace Formatters
