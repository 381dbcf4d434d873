/*
 * Guards a file of records against being overwritten while its content could not be understood.
 * read() or the owner sets m_unreadable, and the next write() then moves the file aside before
 * replacing it. A missing file leaves the flag clear, so its first write simply creates it.
 */
#include "core/accounts/jsonrecordfile.h"

#include "core/accounts/jsonfilewriter.h"
#include "core/userfile.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

JsonRecordFile::JsonRecordFile(QString path) : m_path(std::move(path)) {}

std::optional<QJsonArray> JsonRecordFile::read()
{
    const UserFile::Contents contents = UserFile::read(m_path);
    if (contents.state == UserFile::Contents::State::Missing)
        return std::nullopt;
    if (contents.state == UserFile::Contents::State::Unreadable) {
        markUnreadable();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        markUnreadable();
        return std::nullopt;
    }
    return document.array();
}

void JsonRecordFile::markUnreadable()
{
    m_unreadable = true;
}

bool JsonRecordFile::write(const QJsonArray &records, QString *reason)
{
    if (m_unreadable) {
        if (!UserFile::setAside(m_path, reason))
            return false;
        // Cleared only after the move succeeded, so a failed one is tried again at the next write,
        // and later writes do not set aside the new file.
        m_unreadable = false;
    }
    return JsonFileWriter::write(m_path, records, reason);
}

std::optional<QUuid> JsonRecordFile::parseUuid(const QJsonValue &value)
{
    // Checked first because QUuid::fromString() also takes other spellings, such as one in braces.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!value.isString() || !pattern.match(value.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value.toString());
}

QUuid JsonRecordFile::distinctId(const QUuid &id, QSet<QUuid> &taken)
{
    QUuid distinct = id;
    // Each round hashes the original id with the round number, "1", then "2", so the same records
    // in the same order give the same ids.
    for (int round = 1; taken.contains(distinct); ++round)
        distinct = QUuid::createUuidV5(id, QString::number(round));
    taken.insert(distinct);
    return distinct;
}
