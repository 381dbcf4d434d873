#pragma once

#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// One JSON file holding an array of records (the account file, the favorites file). A file that
// exists but cannot be read or decoded (UserFile reads only a regular file of sane size) is left
// untouched until the first write, which first moves it aside to
// "<name>.unreadable-<yyyyMMdd-HHmmss>" so its content is never lost. GUI thread, like the stores
// that own it.
class JsonRecordFile
{
public:
    explicit JsonRecordFile(QString path);

    const QString &path() const { return m_path; }

    // The array, or absent when the file is missing or is not a JSON array. A caller whose
    // records fail to decode calls markUnreadable().
    std::optional<QJsonArray> read();
    // The content read is not usable: keep it aside before the next write.
    void markUnreadable();
    // Writes the array atomically, moving an unreadable file aside first. False when either
    // failed, with the system's reason in `reason`; the old file then stays as it was.
    bool write(const QJsonArray &records, QString *reason = nullptr);

    // A record's UUID member: 36 characters grouped 8-4-4-4-12, hex digits of either case.
    static std::optional<QUuid> parseUuid(const QJsonValue &value);
    // `id`, or when `taken` holds it already (a file merged by hand) an id of its own derived
    // from it, the same at every start until the next write stores it; added to `taken`. The
    // stores find, edit and remove records by id, so two records must never share one.
    static QUuid distinctId(const QUuid &id, QSet<QUuid> &taken);

private:
    QString m_path;
    bool m_unreadable = false;
};
