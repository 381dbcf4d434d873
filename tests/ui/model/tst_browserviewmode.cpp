/*
 * Checks that view modes turn into their raw texts and back in a fixed order, and that any text
 * other than an exact raw value gives no mode.
 */
#include "ui/model/browserviewmode.h"

#include <QTest>

class TstBrowserViewMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rawValuesRoundTripInOrder();
    void otherTextsGiveNoMode_data();
    void otherTextsGiveNoMode();
};

void TstBrowserViewMode::rawValuesRoundTripInOrder()
{
    QStringList raw;
    for (const BrowserViewMode mode : allBrowserViewModes()) {
        raw.append(rawValue(mode));
        QCOMPARE(browserViewModeFromRawValue(rawValue(mode)), mode);
    }
    QCOMPARE(raw, (QStringList{QStringLiteral("list"), QStringLiteral("icons"),
                               QStringLiteral("tree")}));
}

void TstBrowserViewMode::otherTextsGiveNoMode_data()
{
    // The match is exact: upper case and surrounding blanks count, so neither "Tree" nor " tree"
    // is taken for "tree".
    QTest::addColumn<QString>("raw");
    QTest::newRow("capital") << "Tree";
    QTest::newRow("leading blank") << " tree";
    QTest::newRow("empty") << "";
}

void TstBrowserViewMode::otherTextsGiveNoMode()
{
    QFETCH(QString, raw);
    QCOMPARE(browserViewModeFromRawValue(raw), std::nullopt);
}

QTEST_GUILESS_MAIN(TstBrowserViewMode)
#include "tst_browserviewmode.moc"
