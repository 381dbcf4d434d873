/*
 * Checks that FavoritesStore keeps an ordered list of places, each made of account, bucket and
 * prefix, and mirrors it in a JSON file. init gives every test an empty directory; the test
 * changes a store and then looks at the list in memory, at the raw bytes, or at a second store
 * opened on the same path, which can know only what the file holds. Where the question is whether
 * a call writes at all, the file is deleted first and its return, or absence, is the answer. The
 * last test uses a read-only disk, where memory and file must part.
 */
#include "core/accounts/favoritesstore.h"
#include "support/scratchmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TstFavoritesStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void addAppendsOncePerPlaceAndPersists();
    void lookupMatchesThePlaceExactly();
    void writesTheDocumentedForm();
    void removeRewritesEvenWhenNothingMatched();
    void removeAllForAnAccountWithoutFavoritesWritesNothing();
    void removeAllKeepsTheOthersInOrder();
    void moveReordersLikeAList_data();
    void moveReordersLikeAList();
    void keepsDuplicatesFromTheFile_data();
    void keepsDuplicatesFromTheFile();
    void aBadFileGivesAnEmptyListAndIsKeptAside_data();
    void aBadFileGivesAnEmptyListAndIsKeptAside();
    void aFailedWriteKeepsTheChangeForTheRunAndSaysWhy();

private:
    QByteArray fileBytes() const;
    void writeFile(const QByteArray &bytes) const;
    QStringList names(const FavoritesStore &store) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    // Fixed, because the expected bytes in writesTheDocumentedForm and the records in
    // keepsDuplicatesFromTheFile spell it out.
    const QUuid m_account =
        QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
};

void TstFavoritesStore::init()
{
    // Assigning a new directory destroys the earlier QTemporaryDir, which deletes its files, so no
    // cleanup function is needed.
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the path is made here. The file does not exist until a store or writeFile creates it.
    m_path = m_dir->filePath(QStringLiteral("favorites.json"));
}

QByteArray TstFavoritesStore::fileBytes() const
{
    QFile file(m_path);
    // A file that cannot be opened gives the same empty result as an empty file. Tests that must
    // tell the two apart ask QFile::exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstFavoritesStore::writeFile(const QByteArray &bytes) const
{
    QFile file(m_path);
    // On failure QVERIFY records it and returns from this helper only; the calling test runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes may still be buffered here. The destructor of QFile closes the file and flushes
    // them, so a store opened after the call sees them all.
    file.write(bytes);
}

QStringList TstFavoritesStore::names(const FavoritesStore &store) const
{
    QStringList result;
    for (const Favorite &favorite : store.favorites())
        result << favorite.name;
    return result;
}

void TstFavoritesStore::addAppendsOncePerPlaceAndPersists()
{
    FavoritesStore store(m_path);
    QSignalSpy changed(&store, &FavoritesStore::favoritesChanged);
    store.add(m_account, QStringLiteral("photos"), QString(), QStringLiteral("photos"));
    store.add(m_account, QStringLiteral("photos"), QStringLiteral("2024/"), QStringLiteral("2024"));
    QCOMPARE(changed.size(), 2);
    const QByteArray written = fileBytes();

    // Account, bucket and prefix equal those of the first entry, and the name is not part of the
    // place. The call is therefore ignored: no signal, the same bytes, and the first name stays.
    store.add(m_account, QStringLiteral("photos"), QString(), QStringLiteral("another name"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(fileBytes(), written);
    QCOMPARE(names(store), QStringList({QStringLiteral("photos"), QStringLiteral("2024")}));
    QCOMPARE(FavoritesStore(m_path).favorites(), store.favorites());
}

void TstFavoritesStore::lookupMatchesThePlaceExactly()
{
    FavoritesStore store(m_path);
    store.add(m_account, QStringLiteral("b"), QStringLiteral("photos/"), QStringLiteral("Photos"));
    QCOMPARE(store.favorite(m_account, QStringLiteral("b"), QStringLiteral("photos/"))->name,
             QStringLiteral("Photos"));
    // The place is compared character by character: a missing final slash, another case in the
    // bucket or another account each give nullopt.
    QCOMPARE(store.favorite(m_account, QStringLiteral("b"), QStringLiteral("photos")),
             std::nullopt);
    QCOMPARE(store.favorite(m_account, QStringLiteral("B"), QStringLiteral("photos/")),
             std::nullopt);
    QCOMPARE(store.favorite(QUuid::createUuid(), QStringLiteral("b"), QStringLiteral("photos/")),
             std::nullopt);
}

void TstFavoritesStore::writesTheDocumentedForm()
{
    FavoritesStore store(m_path);
    store.add(m_account, QStringLiteral("bucket"), QStringLiteral("photos/2024/"),
              QStringLiteral("2024 — été"));
    // add makes the ID, so the expected text must take it from the store. QUuid::toString gives
    // lower case, the file holds upper case.
    const QString id = store.favorites().first().id.toString(QUuid::WithoutBraces).toUpper();
    // The form in full: keys in alphabetical order, two spaces for each level, a space on both
    // sides of the colon, each slash escaped, other characters as UTF-8, and no line break at the
    // end.
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"accountID\" : \"11111111-2222-4333-8444-555555555555\",\n"
                                "    \"bucket\" : \"bucket\",\n"
                                "    \"id\" : \"" +
                                id.toLatin1() +
                                "\",\n"
                                "    \"name\" : \"2024 \xe2\x80\x94 \xc3\xa9t\xc3\xa9\",\n"
                                "    \"prefix\" : \"photos\\/2024\\/\"\n"
                                "  }\n"
                                "]";
    QCOMPARE(fileBytes(), expected);
}

void TstFavoritesStore::removeRewritesEvenWhenNothingMatched()
{
    FavoritesStore store(m_path);
    store.add(m_account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    store.add(m_account, QStringLiteral("b"), QString(), QStringLiteral("b"));
    const Favorite first = store.favorites().first();
    store.remove(first);
    QCOMPARE(names(store), QStringList{QStringLiteral("b")});
    // With the file gone, its presence at the end can only come from the second remove.
    QFile::remove(m_path);
    QSignalSpy changed(&store, &FavoritesStore::favoritesChanged);
    // The entry is no longer in the list, yet the store signals and writes again. add and
    // removeAll differ: they stay silent when there is nothing to change.
    store.remove(first);
    QCOMPARE(changed.size(), 1);
    QVERIFY(QFile::exists(m_path));
}

void TstFavoritesStore::removeAllForAnAccountWithoutFavoritesWritesNothing()
{
    FavoritesStore store(m_path);
    store.add(m_account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    QFile::remove(m_path);
    QSignalSpy changed(&store, &FavoritesStore::favoritesChanged);
    // A new random UUID matches no entry, so neither a signal nor a file may follow.
    store.removeAll(QUuid::createUuid());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFile::exists(m_path));
}

void TstFavoritesStore::removeAllKeepsTheOthersInOrder()
{
    FavoritesStore store(m_path);
    const QUuid other = QUuid::createUuid();
    // The accounts alternate, so the removal takes entries from the front and the middle, and b
    // and d must close up without changing places.
    store.add(m_account, QStringLiteral("a"), QString(), QStringLiteral("a"));
    store.add(other, QStringLiteral("b"), QString(), QStringLiteral("b"));
    store.add(m_account, QStringLiteral("c"), QString(), QStringLiteral("c"));
    store.add(other, QStringLiteral("d"), QString(), QStringLiteral("d"));
    store.removeAll(m_account);
    QCOMPARE(names(store), QStringList({QStringLiteral("b"), QStringLiteral("d")}));
    QCOMPARE(names(FavoritesStore(m_path)),
             QStringList({QStringLiteral("b"), QStringLiteral("d")}));
}

void TstFavoritesStore::moveReordersLikeAList_data()
{
    QTest::addColumn<QList<int>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    // The target is a position in the list before anything is taken out: a moves in front of the
    // entry at 2, which is c, giving b, a, c. So 3 means the end.
    QTest::newRow("first to 2") << QList<int>{0} << 2
                                << QStringList{QStringLiteral("b"), QStringLiteral("a"),
                                               QStringLiteral("c")};
    QTest::newRow("first to the end")
        << QList<int>{0} << 3
        << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    QTest::newRow("last to the front")
        << QList<int>{2} << 0
        << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("onto itself") << QList<int>{1} << 1
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("c")};
    // The moved entries keep their order in the list, not that of the indexes. Taking out a and c
    // leaves b; one of them stood before position 2, so they go in at 1: b, a, c.
    QTest::newRow("two, keeping their order")
        << QList<int>{2, 0} << 2
        << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
}

void TstFavoritesStore::moveReordersLikeAList()
{
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    FavoritesStore store(m_path);
    for (const char *name : {"a", "b", "c"})
        store.add(m_account, QString::fromLatin1(name), QString(), QString::fromLatin1(name));
    // Otherwise the file from the last add would already hold a, b, c, and the row "onto itself"
    // would pass without any write by move.
    QFile::remove(m_path);
    store.move(from, to);
    QCOMPARE(names(store), order);
    // Written even when the order did not change.
    QCOMPARE(names(FavoritesStore(m_path)), order);
}

void TstFavoritesStore::keepsDuplicatesFromTheFile_data()
{
    QTest::addColumn<QByteArray>("secondID");
    QTest::newRow("ids of their own") << QByteArray("1F8FAD5B-D9CB-469F-A165-70867728950E");
    // A file merged by hand: removing one must not take the other with it.
    QTest::newRow("one id") << QByteArray("0F8FAD5B-D9CB-469F-A165-70867728950E");
}

void TstFavoritesStore::keepsDuplicatesFromTheFile()
{
    QFETCH(QByteArray, secondID);
    const auto record = [](const QByteArray &id, const QByteArray &name) {
        return R"({"accountID":"11111111-2222-4333-8444-555555555555","bucket":"b","id":")" + id +
               R"(","name":")" + name + R"(","prefix":"p/"})";
    };
    // Both records name the same place. add would ignore the second, so a pair like this can only
    // come in through the file, and loading must not merge it.
    writeFile("[" + record("0F8FAD5B-D9CB-469F-A165-70867728950E", "first") + "," +
              record(secondID, "second") + "]");
    FavoritesStore store(m_path);
    QCOMPARE(names(store), QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    // With two entries for one place, the lookup gives the one that comes first in the file.
    QCOMPARE(store.favorite(m_account, QStringLiteral("b"), QStringLiteral("p/"))->name,
             QStringLiteral("first"));
    // In the row "one id" both records share their ID, so removing all entries with that ID would
    // empty the list. Exactly one may go. nullopt means that the write succeeded.
    QCOMPARE(store.remove(store.favorites().first()), std::nullopt);
    QCOMPARE(names(store), QStringList{QStringLiteral("second")});
    QCOMPARE(names(FavoritesStore(m_path)), QStringList{QStringLiteral("second")});
}

void TstFavoritesStore::aBadFileGivesAnEmptyListAndIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // One bad record costs the whole list: nothing is loaded in part.
    QTest::newRow("accountID not a UUID")
        << QByteArray(R"([{"accountID":"abc","bucket":"b",)"
                      R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"n","prefix":""}])");
    // A prefix may be empty, but its key has to be there.
    QTest::newRow("prefix missing")
        << QByteArray(R"([{"accountID":"11111111-2222-4333-8444-555555555555","bucket":"b",)"
                      R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"n"}])");
    QTest::newRow("truncated") << QByteArray(R"([{"accountID":"1111)");
    // An empty file is not taken for an empty list; it is kept aside like the others.
    QTest::newRow("empty") << QByteArray();
}

void TstFavoritesStore::aBadFileGivesAnEmptyListAndIsKeptAside()
{
    QFETCH(QByteArray, content);
    writeFile(content);
    FavoritesStore store(m_path);
    QVERIFY(store.favorites().isEmpty());
    // Loading alone leaves the bad file in place, byte for byte. It is set aside only when the add
    // below needs to write.
    QCOMPARE(fileBytes(), content);

    store.add(m_account, QStringLiteral("b"), QString(), QStringLiteral("b"));
    QCOMPARE(FavoritesStore(m_path).favorites(), store.favorites());
    const QStringList aside =
        QDir(m_dir->path()).entryList({QStringLiteral("favorites.json.unreadable-*")});
    // Exactly one copy: the add sets the old file aside, and opening the new file in a second
    // store adds no other.
    QCOMPARE(aside.size(), 1);
    QFile kept(m_dir->filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
}

void TstFavoritesStore::aFailedWriteKeepsTheChangeForTheRunAndSaysWhy()
{
    const ScratchMount disk(64 * 1024, ScratchMount::Access::ReadOnly);
    // A machine that cannot mount the disk skips the test with the reason instead of failing it.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.failure()));
    FavoritesStore store(disk.path() + QStringLiteral("/favorites.json"));
    // The end of the text is the system's own wording for a write to a read-only file system.
    const QString failure =
        QStringLiteral("The favorites couldn\u2019t be saved: Read-only file system.");
    const QString bucket = QStringLiteral("photos");
    QCOMPARE(store.add(m_account, bucket, QString(), QStringLiteral("a")), failure);
    QCOMPARE(store.add(m_account, bucket, QStringLiteral("b/"), QStringLiteral("b")), failure);
    // The move takes effect in memory although its write fails: b, at index 1, goes in front of a.
    QCOMPARE(store.move({1}, 0), failure);
    QCOMPARE(names(store), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(store.remove(store.favorites().first()), failure);
    QCOMPARE(names(store), QStringList{QStringLiteral("a")});
    // Nothing to change is nothing to write, and so no failure.
    QCOMPARE(store.add(m_account, bucket, QString(), QStringLiteral("again")), std::nullopt);
    QCOMPARE(store.removeAll(QUuid::createUuid()), std::nullopt);
    // This account does have an entry, so a write is tried and fails, and the list is emptied all
    // the same.
    QCOMPARE(store.removeAll(m_account), failure);
    QVERIFY(store.favorites().isEmpty());
}

QTEST_GUILESS_MAIN(TstFavoritesStore)
#include "tst_favoritesstore.moc"
