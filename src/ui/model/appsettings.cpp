#include "ui/model/appsettings.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSettings>
#include <QVariant>

namespace {

QSettings settings()
{
    return QSettings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox"));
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
    const QVariant value = settings().value(key);
    // A stored list ("a, b") or any other structured value is not one text.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList ||
        !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

void setString(const QString &key, const QString &value)
{
    settings().setValue(key, value);
}

} // namespace AppSettings
