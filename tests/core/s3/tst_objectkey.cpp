#include "core/s3/objectkey.h"

#include <QTest>

// A key's name, parent folder and kind, as listings, rows, renames and downloads read them.
class TstObjectKey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void splitsAtTheLastSlash_data();
    void splitsAtTheLastSlash();
};

void TstObjectKey::splitsAtTheLastSlash_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("file") << "a/b.txt"
                          << "b.txt"
                          << "a/" << false;
    QTest::newRow("folder") << "a/b/"
                            << "b"
                            << "a/" << true;
    QTest::newRow("top folder") << "photos/"
                                << "photos"
                                << "" << true;
    QTest::newRow("root file") << "README"
                               << "README"
                               << "" << false;
    // The folder with an empty name inside a/, as a listing of a/ gives it: not a second "a".
    QTest::newRow("empty name in a folder") << "a//"
                                            << ""
                                            << "a/" << true;
    QTest::newRow("empty name in the slash folder") << "//"
                                                    << ""
                                                    << "/" << true;
    QTest::newRow("slash folder at the root") << "/"
                                              << ""
                                              << "" << true;
    QTest::newRow("empty key") << ""
                               << ""
                               << "" << false;
    QTest::newRow("empty piece above a file") << "a//b"
                                              << "b"
                                              << "a//" << false;
}

void TstObjectKey::splitsAtTheLastSlash()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(bool, isFolder);

    QCOMPARE(ObjectKey::name(key), name);
    QCOMPARE(ObjectKey::parent(key), parent);
    QCOMPARE(ObjectKey::isFolder(key), isFolder);
    // The pieces give the key back, so a rename's new key keeps the item's own folder.
    QVERIFY(!ObjectKey::name(key).contains(QLatin1Char('/')));
    QCOMPARE(ObjectKey::parent(key) + ObjectKey::name(key) +
                 (ObjectKey::isFolder(key) ? QStringLiteral("/") : QString()),
             key);
}

QTEST_APPLESS_MAIN(TstObjectKey)
#include "tst_objectkey.moc"
