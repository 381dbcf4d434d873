/*
 * Checks what a BrowserItem derives from its key and date: the name, the extension, the kind shown
 * to the user and the value used for sorting. Items are built through two factories, folder from a
 * key alone and file from an S3Object, and nothing here needs a network or a window. The data rows
 * hold the edge cases of keys, such as doubled slashes and dots at either end.
 */
#include "core/s3/s3object.h"
#include "ui/model/browseritem.h"

#include <QTest>

// Lets a whole item be a column of test data; addColumn and QFETCH need the type known to
// QMetaType.
Q_DECLARE_METATYPE(BrowserItem)

class TstBrowserItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nameAndExtension_data();
    void nameAndExtension();
    void kindDescription_data();
    void kindDescription();
    void identityIsTheKeyButEqualityCoversAllFields();
    void undatedItemsSortFirst();
};

void TstBrowserItem::nameAndExtension_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");

    QTest::newRow("nested file") << "photos/2024/img.jpg" << false << "img.jpg"
                                 << "jpg";
    // A folder's closing slash is dropped before the name is taken: "photos/2024/" gives "2024".
    QTest::newRow("nested folder") << "photos/2024/" << true << "2024"
                                   << "";
    QTest::newRow("top folder") << "photos/" << true << "photos"
                                << "";
    // Folder names have an extension too, though kindDescription ignores it for them.
    QTest::newRow("folder with a dot") << "archive.old/" << true << "archive.old"
                                       << "old";
    // The extension is lowered, the name keeps its case.
    QTest::newRow("capital extension") << "Report.PDF" << false << "Report.PDF"
                                       << "pdf";
    QTest::newRow("no extension") << "README" << false << "README"
                                  << "";
    // A leading dot hides a name; it does not start an extension.
    QTest::newRow("leading dot") << "home/.bashrc" << false << ".bashrc"
                                 << "";
    QTest::newRow("hidden name with an extension") << ".config.json" << false << ".config.json"
                                                   << "json";
    // Names never hold a "/": the folder "a//" is the one with an empty name inside "a/".
    QTest::newRow("folder of an empty name") << "a//" << true << ""
                                             << "";
    QTest::newRow("folder key of two slashes") << "//" << true << ""
                                               << "";
    QTest::newRow("trailing dot") << "name." << false << "name."
                                  << "";
}

void TstBrowserItem::nameAndExtension()
{
    QFETCH(QString, key);
    QFETCH(bool, isFolder);
    const BrowserItem item =
        isFolder ? BrowserItem::folder(key) : BrowserItem::file(S3Object{key, 1, {}, {}});
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(item.name(), name);
    QCOMPARE(item.fileExtension(), extension);
}

void TstBrowserItem::kindDescription_data()
{
    QTest::addColumn<BrowserItem>("item");
    QTest::addColumn<QString>("kind");

    QTest::newRow("folder whatever its extension")
        << BrowserItem::folder(QStringLiteral("a/b.txt/")) << "Folder";
    // The type's description, every word capitalized: "PDF document" reads "Pdf Document".
    QTest::newRow("described type")
        << BrowserItem::file({QStringLiteral("Report.PDF"), 1, {}, {}}) << "Pdf Document";
    // With no known type the extension itself is shown in capitals; without an extension the kind
    // falls back to "Document".
    QTest::newRow("unknown extension")
        << BrowserItem::file({QStringLiteral("data.xyz"), 1, {}, {}}) << "XYZ File";
    QTest::newRow("no extension") << BrowserItem::file({QStringLiteral("README"), 1, {}, {}})
                                  << "Document";
    QTest::newRow("hidden name") << BrowserItem::file({QStringLiteral(".env"), 1, {}, {}})
                                 << "Document";
}

void TstBrowserItem::kindDescription()
{
    QFETCH(BrowserItem, item);
    QFETCH(QString, kind);
    QCOMPARE(item.kindDescription(), kind);
}

void TstBrowserItem::identityIsTheKeyButEqualityCoversAllFields()
{
    const BrowserItem small =
        BrowserItem::file({QStringLiteral("a.bin"), 1, {}, QStringLiteral("x")});
    BrowserItem larger = small;
    // Same key, other size: comparing keys finds the same object, comparing items finds that it
    // changed.
    larger.size = 2;
    QCOMPARE(larger.key, small.key);
    QVERIFY(larger != small);
    QVERIFY(BrowserItem::folder(QStringLiteral("a/")).etag.isEmpty());
    QCOMPARE(BrowserItem::folder(QStringLiteral("a/")).size, 0);
}

void TstBrowserItem::undatedItemsSortFirst()
{
    const BrowserItem undated = BrowserItem::file({QStringLiteral("a"), 1, {}, {}});
    // The date lies before 1970, so taking a missing date for the epoch would fail here: the
    // undated item would then sort after this one.
    const BrowserItem dated = BrowserItem::file(
        {QStringLiteral("b"), 1, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), {}});
    QVERIFY(undated.sortableModified() < dated.sortableModified());
}

QTEST_GUILESS_MAIN(TstBrowserItem)
#include "tst_browseritem.moc"
