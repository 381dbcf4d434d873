#include "ui/model/appsettings.h"

#include "core/userfile.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariant>

namespace {

// Where QSettings keeps organisation and application "Cairnbox" as INI: the one file opened,
// so the one that is checked first.
QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Cairnbox/Cairnbox.conf");
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

// Whether every line is one QSettings reads back and writes again: blank, a whole section
// header or a key=value pair. It drops comments and any other line when it rewrites the file,
// and reports its format error only for some of them, only to the instance that parsed the file
// first (it caches what it parsed), so the lines are looked at here.
bool keepsEveryLine(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i).trimmed();
        // A backslash at the end carries the value on to the next line.
        while (line.endsWith('\\') && i + 1 < lines.size())
            line = line.chopped(1) + lines.at(++i).trimmed();
        if (line.isEmpty() || (line.startsWith('[') && line.contains(']')))
            continue;
        if (line.startsWith(';') || line.startsWith('#') || !line.contains('='))
            return false;
    }
    return true;
}

} // namespace

namespace AppSettings {

std::optional<int> integer(const QString &key)
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    // Anchored to the whole text: "$" alone would accept a final line break.
    static const QRegularExpression kInteger(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!kInteger.match(*text).hasMatch())
        return std::nullopt;
    bool fits = false;
    const int value = (text->startsWith(QLatin1Char('+')) ? text->mid(1) : *text).toInt(&fits);
    return fits ? std::optional<int>(value) : std::nullopt;
}

std::optional<QString> string(const QString &key)
{
    const QString path = settingsPath();
    // QSettings would block on a FIFO and read a device without end: such a file holds no
    // settings.
    if (UserFile::read(path).state == UserFile::Contents::State::Unreadable)
        return std::nullopt;
    const QVariant value = QSettings(path, QSettings::IniFormat).value(key);
    // A stored list ("a, b") or any other structured value is not one text.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList ||
        !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

void setString(const QString &key, const QString &value)
{
    const QString path = settingsPath();
    const UserFile::Contents contents = UserFile::read(path);
    bool setAside = contents.state == UserFile::Contents::State::Unreadable;
    QHash<QString, QVariant> carried;
    if (contents.state == UserFile::Contents::State::Read) {
        const QSettings current(path, QSettings::IniFormat);
        const QStringList names = current.allKeys();
        // QSettings rewrites the whole file from what it understood: anything else would be
        // lost, so the file is kept aside first and what was read goes on in a new one.
        if (current.status() == QSettings::FormatError || !isUtf8(contents.bytes) ||
            !keepsEveryLine(contents.bytes)) {
            setAside = true;
            for (const QString &name : names)
                carried.insert(name, current.value(name));
        }
    }
    // A file that cannot be moved aside stays as it is, and the value is not stored.
    if (setAside && !UserFile::setAside(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    for (auto it = carried.cbegin(); it != carried.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.setValue(key, value);
}

} // namespace AppSettings
