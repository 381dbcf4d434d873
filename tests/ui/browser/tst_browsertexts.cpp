#include "ui/browser/browsertexts.h"
#include "ui/model/browseritem.h"

#include <QTest>

class TstBrowserTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deleteTitle_data();
    void deleteTitle();
    void menuTextShowsAmpersands();
};

void TstBrowserTexts::deleteTitle_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("title");
    QTest::newRow("one folder") << QStringList{"a/photos/"}
                                << QStringLiteral("Delete \u201Cphotos\u201D?");
    QTest::newRow("one file") << QStringList{"notes.txt"}
                              << QStringLiteral("Delete \u201Cnotes.txt\u201D?");
    QTest::newRow("three items") << QStringList{"a", "b/", "c"}
                                 << QStringLiteral("Delete 3 items?");
    QTest::newRow("reversed name") << QStringList{"docs/report\u202Efdp.exe"}
                                   << QStringLiteral("Delete \u201Creport\\u202Efdp.exe\u201D?");
    QTest::newRow("line break") << QStringList{"a\nb.txt"}
                                << QStringLiteral("Delete \u201Ca\\nb.txt\u201D?");
}

void TstBrowserTexts::deleteTitle()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QList<BrowserItem> items;
    for (const QString &key : keys) {
        BrowserItem item = BrowserItem::folder(key);
        item.isFolder = key.endsWith(u'/');
        items.append(item);
    }
    QCOMPARE(BrowserTexts::deleteTitle(items), title);
}

void TstBrowserTexts::menuTextShowsAmpersands()
{
    QCOMPARE(BrowserTexts::menuText(QStringLiteral("R&D && more")),
             QStringLiteral("R&&D &&&& more"));
}

QTEST_GUILESS_MAIN(TstBrowserTexts)
#include "tst_browsertexts.moc"
