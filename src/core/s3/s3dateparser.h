#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads the timestamps of S3 replies. Pure functions without shared state: any thread.
namespace S3DateParser {

// An ISO 8601 internet date and time, with or without fractional seconds, ending in "Z" or an
// offset with a colon ("+01:00"), as a UTC QDateTime. Absent for anything else, bare dates and
// HTTP dates included. The text is not trimmed.
std::optional<QDateTime> date(const QString &text);

} // namespace S3DateParser
