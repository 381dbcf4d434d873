#include "ui/common/formatters.h"

#include <QKeySequence>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// The locale's long date without its weekday, with abbreviated month names: the medium date
// that QLocale has no format of its own for ("MMM d, yyyy" in en_US, "d. MMM yyyy" in de_DE).
QString mediumDatePattern(const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.remove(QStringLiteral("dddd"));
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    while (!pattern.isEmpty() && !pattern.front().isLetter() && pattern.front() != u'\'')
        pattern.remove(0, 1);
    return pattern.trimmed();
}

QString trimmedDecimal(const QLocale &locale, double value, int decimals)
{
    QString text = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero))
            text.chop(zero.size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

namespace Formatters {

QString byteCount(qint64 bytes)
{
    const QLocale locale;
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1 || bytes == -1)
        return locale.toString(bytes) + QStringLiteral(" byte");
    const double magnitude = std::abs(static_cast<double>(bytes));
    if (magnitude < 1000)
        return locale.toString(bytes) + QStringLiteral(" bytes");

    static const char *const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // KB whole, MB with one decimal, larger units with two, as file managers round.
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    double value = magnitude / 1000;
    int unit = 0;
    while (unit < 5) {
        const double scale = std::pow(10.0, decimals[unit]);
        if (std::round(value * scale) / scale < 1000)
            break;
        value /= 1000;
        ++unit;
    }
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    return sign + trimmedDecimal(locale, value, decimals[unit]) + u' ' + QLatin1String(units[unit]);
}

QString date(const QDateTime &date)
{
    static const QString pattern = [] {
        const QLocale locale;
        return mediumDatePattern(locale) + QStringLiteral(", ") +
               locale.timeFormat(QLocale::ShortFormat);
    }();
    return QLocale().toString(date.toLocalTime(), pattern);
}

QString speed(double bytesPerSecond)
{
    constexpr double kLimit = 9.2e18; // below the largest qint64, which a double cannot hold
    const qint64 whole = std::isfinite(bytesPerSecond) && std::abs(bytesPerSecond) < kLimit
                             ? static_cast<qint64>(bytesPerSecond)
                             : 0;
    return byteCount(whole) + QStringLiteral("/s");
}

QString integer(qint64 value)
{
    return QLocale().toString(value);
}

QString keys(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace Formatters
