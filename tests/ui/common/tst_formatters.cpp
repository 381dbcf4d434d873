/*
 * Pins down the exact texts that Formatters produces for sizes, speeds, dates and whole numbers.
 * The tables in the _data() methods hold an input and its expected text per row, and the matching
 * test compares them. The expected texts hold only for the time zone and default locale set in
 * initTestCase(), before any formatter is called.
 */
#include "ui/common/formatters.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

#include <time.h>

using namespace Qt::StringLiterals;

// The shared size, speed, date and number texts, in US English.
class TstFormatters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void byteCounts_data();
    void byteCounts();
    void speeds_data();
    void speeds();
    void datesAndIntegers();
};

void TstFormatters::initTestCase()
{
    // tzset() makes the C library read TZ again; setting the variable alone need not change a zone
    // it has already loaded.
    qputenv("TZ", "UTC");
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstFormatters::byteCounts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Decimal units, as file managers show file sizes.
    QTest::newRow("zero") << qint64(0) << u"Zero KB"_s;
    // One is singular, and counts below 1000 are written out as bytes.
    QTest::newRow("one") << qint64(1) << u"1 byte"_s;
    QTest::newRow("bytes") << qint64(999) << u"999 bytes"_s;
    QTest::newRow("one KB") << qint64(1000) << u"1 KB"_s;
    // KB has no decimals, so 12.345 becomes 12; MB has up to one and GB up to two, as the rows
    // below show.
    QTest::newRow("KB whole") << qint64(12345) << u"12 KB"_s;
    // 999.6 KB would round to "1000 KB", so the unit moves up after rounding. The result is "1
    // MB", without a trailing ".0".
    QTest::newRow("rounds up into MB") << qint64(999600) << u"1 MB"_s;
    QTest::newRow("MB with a decimal") << qint64(1234567) << u"1.2 MB"_s;
    QTest::newRow("GB with two") << qint64(1234567890) << u"1.23 GB"_s;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"9.22 EB"_s;
}

void TstFormatters::byteCounts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Formatters::byteCount(bytes), text);
}

void TstFormatters::speeds_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5 million") << 1.5e6 << u"1.5 MB/s"_s;
    // The fraction is dropped, never rounded.
    QTest::newRow("just under 1000") << 999.9 << u"999 bytes/s"_s;
    // Dropping the fraction leaves 0, which reads the same as no speed at all.
    QTest::newRow("half a byte") << 0.5 << u"Zero KB/s"_s;
    // Not a number, infinity and 1e30 have no 64-bit integer value, and converting such a double
    // is undefined in C++. They are expected to read as zero.
    QTest::newRow("not a number") << std::nan("") << u"Zero KB/s"_s;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << u"Zero KB/s"_s;
    QTest::newRow("beyond 64 bits") << 1e30 << u"Zero KB/s"_s;
}

void TstFormatters::speeds()
{
    QFETCH(double, speed);
    QFETCH(QString, text);
    QCOMPARE(Formatters::speed(speed), text);
}

void TstFormatters::datesAndIntegers()
{
    // The time is given in UTC and the local zone is UTC too, so 17:01 must come out as 5:01 PM
    // without a shift.
    const QDateTime afternoon(QDate(2026, 12, 19), QTime(17, 1), Qt::UTC);
    const QString text = Formatters::date(afternoon);
    // Medium date, short time; the blank before "PM" is the locale's own (ICU uses U+202F).
    QVERIFY2(text.startsWith(u"Dec 19, 2026, 5:01"_s) && text.endsWith(u"PM"_s), qPrintable(text));
    QCOMPARE(Formatters::integer(25000), u"25,000"_s);
    QCOMPARE(Formatters::integer(-1234567), u"-1,234,567"_s);
}

// The formatters need no window, so a plain core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstFormatters)
#include "tst_formatters.moc"
