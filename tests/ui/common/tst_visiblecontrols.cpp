/*
 * Checks that characters which hide or reorder text come out as written escapes, while accents and
 * emoji pass unchanged. Line breaks and tabs get their short forms, the others four hexadecimal
 * digits.
 */
#include "ui/common/visiblecontrols.h"

#include <QTest>

class TstVisibleControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsControlsAndReorderingMarks_data();
    void showsControlsAndReorderingMarks();
};

void TstVisibleControls::showsControlsAndReorderingMarks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("photo \u00E9t\u00E9.jpg")
                           << QStringLiteral("photo \u00E9t\u00E9.jpg");
    // U+202E makes the text after it run right to left, so the raw name would read as
    // "invoiceexe.pdf" and hide its real ending.
    QTest::newRow("override") << QStringLiteral("invoice\u202Efdp.exe")
                              << QStringLiteral("invoice\\u202Efdp.exe");
    QTest::newRow("isolate and mark")
        << QStringLiteral("a\u2067b\u200Fc") << QStringLiteral("a\\u2067b\\u200Fc");
    QTest::newRow("line breaks and tab")
        << QStringLiteral("a\nb\r\tc") << QStringLiteral("a\\nb\\r\\tc");
    QTest::newRow("other controls")
        << QStringLiteral("a\u0007b\u007F\u2028") << QStringLiteral("a\\u0007b\\u007F\\u2028");
    // Two UTF-16 units make up this one character, and neither may be escaped.
    QTest::newRow("beyond the basic plane")
        << QStringLiteral("\U0001F600.png") << QStringLiteral("\U0001F600.png");
}

void TstVisibleControls::showsControlsAndReorderingMarks()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(visibleControls(name), shown);
}

QTEST_GUILESS_MAIN(TstVisibleControls)
#include "tst_visiblecontrols.moc"
