#pragma once

#include <QString>

#include <optional>

// The application's settings: QSettings of organisation and application "Cairnbox"
// (~/.config/Cairnbox/Cairnbox.conf), which stores every value as text. GUI thread.
// The file is opened only when it is a regular file of at most 16 MiB: anything else (a FIFO, a
// device, a huge file) holds no settings and is set aside ("Cairnbox.conf.unreadable-<time>")
// before the first write. So is a file QSettings would not write back whole (a comment, a line
// it drops, bytes that are not UTF-8): the values read from it go on in the new file.
namespace AppSettings {

// The value when its text is an optional sign and decimal digits that fit an int; absent for a
// missing key and for any other text ("4.5", "four", " 4").
std::optional<int> integer(const QString &key);
// The stored text; absent for a missing key and for a value that is not a single text.
std::optional<QString> string(const QString &key);
void setString(const QString &key, const QString &value);

} // namespace AppSettings
