/*
 * Checks that ListingAdapter presents a BrowserModel's listing as a Qt item model that stays
 * consistent while the listing changes. Each test fills a bucket of its own through open(),
 * attaches adapters to the harness's browser and calls waitForListing() before it reads rows. From
 * then on it changes only the browser and reads the outcome back through the adapters. Fixture and
 * harness are new for each test, while the home is shared and cleared in between.
 */
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/browser/listingadapter.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TstListingAdapter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void followsEveryChangeOfTheRows();
    void republishedRowsKeepSelectionAndCurrentRow();
    void cellTexts();

private:
    void open(const QStringList &keys);
    void waitForListing() const { QTRY_VERIFY(!m_rig->browser()->isLoading()); }

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<MotoFixture> m_moto;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstListingAdapter::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstListingAdapter::init()
{
    m_home->clear();
    m_moto = std::make_unique<MotoFixture>();
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
}

void TstListingAdapter::cleanup()
{
    // The harness goes first, so the fixture it targets still exists while the browser is torn
    // down.
    m_rig.reset();
    m_moto.reset();
}

void TstListingAdapter::open(const QStringList &keys)
{
    // A fresh name per call keeps one test's keys out of another test's listing.
    const QString bucket = TestServices::uniqueName(QStringLiteral("adapter"));
    m_moto->createBucket(bucket);
    m_moto->putObjects(bucket, keys);
    m_rig->browser()->open(m_rig->account(), bucket);
}

void TstListingAdapter::followsEveryChangeOfTheRows()
{
    // At the top level these keys make four entries: the folders docs/, many/ and pics/, and the
    // file z.txt.
    QStringList keys{u"docs/readme.md"_s, u"docs/sub/deep.txt"_s, u"pics/cat.png"_s, u"z.txt"_s};
    // 1200 keys are more than the 1000 that S3 returns in one listing page, so many/ needs a
    // second request.
    for (int i = 0; i < 1200; ++i)
        keys.append(QStringLiteral("many/file%1.txt").arg(i));
    open(keys);
    // Rows follows what is on screen, unfolded children included, with all columns; Items holds
    // just the entries of the current folder, in one column.
    ListingAdapter rows(m_rig->browser(), ListingAdapter::Source::Rows);
    ListingAdapter items(m_rig->browser(), ListingAdapter::Source::Items);
    // The testers are attached before the listing arrives, so they also check the signals of the
    // first fill. In QtTest mode a broken model rule fails the running test.
    QAbstractItemModelTester rowsTester(&rows,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester itemsTester(&items,
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);
    waitForListing();
    QCOMPARE(rows.rowCount(), 4);
    QCOMPARE(rows.columnCount(), int(ListingAdapter::ColumnCount));
    QCOMPARE(items.columnCount(), 1);

    // Unfolding a folder of two pages, sorting, filtering, folding and moving on.
    m_rig->browser()->toggleExpanded(BrowserItem::folder(QStringLiteral("many/")));
    // 4 top-level rows plus the 1200 children of many/. The items stay at 4, because unfolding
    // does not change the current folder's entries.
    QTRY_COMPARE(rows.rowCount(), 1204);
    QCOMPARE(items.rowCount(), 4);
    m_rig->browser()->toggleExpanded(BrowserItem::folder(QStringLiteral("docs/")));
    // Two more rows, docs/readme.md and docs/sub/; deep.txt stays hidden inside the folded
    // docs/sub/.
    QTRY_COMPARE(rows.rowCount(), 1206);
    m_rig->browser()->setSortOrder({BrowserColumn::Name, Qt::DescendingOrder});
    // Folders stay ahead of files in descending order too, or z.txt would be first. The plain
    // QCOMPARE requires the new order as soon as the setter returns.
    QCOMPARE(rows.keyAt(0), QStringLiteral("pics/"));
    m_rig->browser()->setSearchText(QStringLiteral("file11"));
    // The matches are file11, file110 to file119 and file1100 to file1199: 1 + 10 + 100 = 111. The
    // folder many/ does not match and is not counted, and none of the four top-level entries match
    // either.
    QCOMPARE(rows.rowCount(), 111);
    QCOMPARE(items.rowCount(), 0);
    m_rig->browser()->setSearchText(QString());
    m_rig->browser()->toggleExpanded(BrowserItem::folder(QStringLiteral("many/")));
    // Clearing the search brings back 1206 rows, and folding many/ takes away its 1200 children.
    QCOMPARE(rows.rowCount(), 6);
    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    QTRY_VERIFY(!m_rig->browser()->isExpandingAll());
    // The tree unfolds every level, so a key two folders down now has a row, though docs/sub/ was
    // never unfolded by hand.
    QVERIFY(rows.rowOfKey(QStringLiteral("docs/sub/deep.txt")) >= 0);
    m_rig->browser()->navigate(QStringLiteral("docs/"));
    waitForListing();
    m_rig->browser()->close();
    QCOMPARE(rows.rowCount(), 0);
    QCOMPARE(items.rowCount(), 0);
}

void TstListingAdapter::republishedRowsKeepSelectionAndCurrentRow()
{
    open({u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d/x.txt"_s});
    ListingAdapter rows(m_rig->browser(), ListingAdapter::Source::Rows);
    QItemSelectionModel selection(&rows);
    waitForListing();
    // Rows are looked up by key, since the test should not depend on where the sort order puts
    // b.txt.
    const QModelIndex b = rows.index(rows.rowOfKey(QStringLiteral("b.txt")), 0);
    // The Rows flag selects all columns of the row; selectedRows() reports a row only when it is
    // selected in full.
    selection.setCurrentIndex(b, QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows);
    m_rig->browser()->setSortOrder({BrowserColumn::Name, Qt::DescendingOrder});
    QCOMPARE(rows.keyAt(selection.currentIndex().row()), QStringLiteral("b.txt"));
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(rows.keyAt(selection.selectedRows().first().row()), QStringLiteral("b.txt"));
    // Hidden by the filter, the row leaves the view's selection; the key itself is the model's.
    m_rig->browser()->setSearchText(QStringLiteral("a"));
    // "b.txt" has no "a" in it, so its row goes. The current index must become invalid and not
    // slide on to a.txt, which still matches.
    QVERIFY(!selection.currentIndex().isValid());
}

void TstListingAdapter::cellTexts()
{
    open({u"a.txt"_s, u"d/x.txt"_s});
    ListingAdapter rows(m_rig->browser(), ListingAdapter::Source::Rows);
    waitForListing();
    const int folder = rows.rowOfKey(QStringLiteral("d/"));
    const int file = rows.rowOfKey(QStringLiteral("a.txt"));
    // The key "d/" ends in a slash, but the name column shows the folder without it.
    QCOMPARE(rows.index(folder, ListingAdapter::NameColumn).data().toString(), QStringLiteral("d"));
    QCOMPARE(rows.index(folder, ListingAdapter::SizeColumn).data().toString(),
             QStringLiteral("\u2014"));
    QCOMPARE(rows.index(folder, ListingAdapter::ModifiedColumn).data().toString(),
             QStringLiteral("\u2014"));
    QCOMPARE(rows.index(folder, ListingAdapter::KindColumn).data().toString(),
             QStringLiteral("Folder"));
    // The test gives putObjects() no sizes, so it asks only for some text here, not for an exact
    // one.
    QVERIFY(!rows.index(file, ListingAdapter::SizeColumn).data().toString().isEmpty());
    QCOMPARE(rows.index(file, ListingAdapter::SizeColumn).data(Qt::TextAlignmentRole),
             QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter));
    QVERIFY(!rows.index(file, ListingAdapter::NameColumn).data(Qt::DecorationRole).isNull());
    QCOMPARE(rows.headerData(ListingAdapter::ModifiedColumn, Qt::Horizontal).toString(),
             QStringLiteral("Date Modified"));
}

QTEST_MAIN(TstListingAdapter)
#include "tst_listingadapter.moc"
