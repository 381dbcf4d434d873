/*
 * Checks the texts built for the delete question and for menu entries, as plain string functions
 * without a window. The title names a single item by the last part of its key and counts several,
 * and control characters in a name come out as visible escapes.
 */
#include "ui/browser/browsertexts.h"
#include "ui/model/browseritem.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
    QTest::newRow("one folder") << QStringList{u"a/photos/"_s}
                                << QStringLiteral("Delete \u201Cphotos\u201D?");
    QTest::newRow("one file") << QStringList{u"notes.txt"_s}
                              << QStringLiteral("Delete \u201Cnotes.txt\u201D?");
    QTest::newRow("three items") << QStringList{u"a"_s, u"b/"_s, u"c"_s}
                                 << QStringLiteral("Delete 3 items?");
    // U+202E turns the direction of the text after it, so the name would read as if it ended in
    // "exe.pdf". The title has to spell the character out as an escape.
    QTest::newRow("reversed name") << QStringList{u"docs/report\u202Efdp.exe"_s}
                                   << QStringLiteral("Delete \u201Creport\\u202Efdp.exe\u201D?");
    QTest::newRow("line break") << QStringList{u"a\nb.txt"_s}
                                << QStringLiteral("Delete \u201Ca\\nb.txt\u201D?");
}

void TstBrowserTexts::deleteTitle()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QList<BrowserItem> items;
    for (const QString &key : keys) {
        BrowserItem item = BrowserItem::folder(key);
        // folder() serves for files too; the flag is then set from the trailing slash, so "b/" is
        // a folder and "a" is not.
        item.isFolder = key.endsWith(u'/');
        items.append(item);
    }
    QCOMPARE(BrowserTexts::deleteTitle(items), title);
}

void TstBrowserTexts::menuTextShowsAmpersands()
{
    // Each ampersand is doubled by itself: one becomes two, two become four.
    QCOMPARE(BrowserTexts::menuText(QStringLiteral("R&D && more")),
             QStringLiteral("R&&D &&&& more"));
}

QTEST_GUILESS_MAIN(TstBrowserTexts)
#include "tst_browsertexts.moc"
