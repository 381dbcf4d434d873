#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// The one writer of the account and favorites files: pretty-printed, one member per line,
// indented by two spaces, keys sorted, "/" inside strings written as "\/", non-ASCII characters
// as themselves (UTF-8). QJsonDocument reads what it writes. Stateless; any thread.
class JsonFileWriter
{
public:
    JsonFileWriter() = delete;

    static QByteArray encode(const QJsonValue &value);
    // Replaces the file atomically (a temporary file renamed over it), so a reader sees the old
    // file or the new one, never part of either. False when anything failed, with the system's
    // reason in `reason` ("No space left on device"); the old file is then untouched.
    static bool write(const QString &path, const QJsonValue &value, QString *reason = nullptr);
};
