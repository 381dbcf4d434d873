/*
 * Loads and saves a JSON array while protecting content it could not understand. A failed read
 * sets a flag, and the next write must first rename the old file away; if that fails, nothing is
 * written.
 */
#include "core/accounts/jsonrecordfile.h"

#include "core/accounts/jsonfilewriter.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

JsonRecordFile::JsonRecordFile(QString path) : m_path(std::move(path)) {}

std::optional<QJsonArray> JsonRecordFile::read()
{
    QFile file(m_path);
    // A missing file is not marked unreadable: there is nothing to keep, so the first write simply
    // creates it.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        markUnreadable();
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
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

bool JsonRecordFile::write(const QJsonArray &records)
{
    if (m_unreadable && !moveAside())
        return false;
    return JsonFileWriter::write(m_path, records);
}

bool JsonRecordFile::moveAside()
{
    const QString stem = m_path + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename never replaces an existing file, so an earlier copy is never lost.
    QString target = stem;
    // A second copy within the same second gets "-2", a third "-3".
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    // If the file has vanished since the read, there is nothing to move and the write may go on.
    if (QFile::exists(m_path) && !QFile::rename(m_path, target))
        return false;
    // Cleared only after success, so a failed move is tried again at the next write.
    m_unreadable = false;
    return true;
}

std::optional<QUuid> JsonRecordFile::parseUuid(const QJsonValue &value)
{
    // Anchored to the whole string, so the braced form that QUuid::fromString also accepts is
    // refused.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!value.isString() || !pattern.match(value.toString()).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value.toString());
}
