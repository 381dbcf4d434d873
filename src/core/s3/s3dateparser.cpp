/*
 * Turns a timestamp into a UTC time by walking fixed positions, then an optional fraction, then a
 * mandatory zone. Two small helpers check bounds before they read, so text that is too short fails
 * instead of being read past its end. Ranges of the date and clock fields are left to Qt's own
 * validity checks at the end.
 */
#include "core/s3/s3dateparser.h"

#include <QDate>
#include <QTime>

namespace {

// Reads text[pos..pos+count) as ASCII digits (QChar::isDigit would admit other scripts).
bool readNumber(const QString &text, qsizetype pos, int count, int &value)
{
    if (pos + count > text.size())
        return false;
    // On failure the value may hold the digits read so far, so callers must not use it then.
    value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

bool isAt(const QString &text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text.at(pos).unicode() == c;
}

} // namespace

namespace S3DateParser {

// yyyy-MM-ddTHH:mm:ss[.fraction](Z|±HH:mm), parsed by hand so that no locale, calendar or
// lenient format can widen what is accepted.
std::optional<QDateTime> date(const QString &text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readNumber(text, 0, 4, year) || !isAt(text, 4, u'-') || !readNumber(text, 5, 2, month) ||
        !isAt(text, 7, u'-') || !readNumber(text, 8, 2, day) || !isAt(text, 10, u'T') ||
        !readNumber(text, 11, 2, hour) || !isAt(text, 13, u':') ||
        !readNumber(text, 14, 2, minute) || !isAt(text, 16, u':') ||
        !readNumber(text, 17, 2, second))
        return std::nullopt;

    qsizetype pos = 19;
    int milliseconds = 0;
    if (isAt(text, pos, u'.')) {
        ++pos;
        const qsizetype fractionStart = pos;
        // The scale runs 100, 10, 1 and then 0, so ".1234" gives 100 + 20 + 3 + 0 = 123 ms. Digits
        // after the third must still be digits but add nothing, which truncates and cannot
        // overflow.
        int scale = 100;
        int digit = 0;
        while (readNumber(text, pos, 1, digit)) {
            milliseconds += digit * scale;
            scale /= 10;
            ++pos;
        }
        // A dot must be followed by at least one digit.
        if (pos == fractionStart)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (isAt(text, pos, u'Z')) {
        ++pos;
    } else if (isAt(text, pos, u'+') || isAt(text, pos, u'-')) {
        const int sign = isAt(text, pos, u'-') ? -1 : 1;
        int offsetHours = 0, offsetMinutes = 0;
        if (!readNumber(text, pos + 1, 2, offsetHours) || !isAt(text, pos + 3, u':') ||
            !readNumber(text, pos + 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        // Sign, two digits, colon and two digits make six characters.
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone, even a space, rejects the text.
    if (pos != text.size())
        return std::nullopt;

    const QDate calendarDate(year, month, day);
    const QTime clockTime(hour, minute, second, milliseconds);
    // Rejects values that have the right shape but do not exist, such as 30 February or hour 24.
    if (!calendarDate.isValid() || !clockTime.isValid())
        return std::nullopt;
    // The offset is subtracted to reach UTC: 12:00:00+01:00 becomes 11:00:00.
    return QDateTime(calendarDate, clockTime, Qt::UTC).addSecs(-offsetSeconds);
}

} // namespace S3DateParser
