/*
 * Runs a ListingTable against a FaultServer whose replies are queued in advance, and checks that a
 * page arriving late neither repaints rows it leaves alone nor moves the rows in view. Each test
 * queues its replies before open(), since the later ones carry a delay that gives the test time to
 * scroll, pick a row and record positions. The loading state is checked again just before the late
 * page is awaited, so a page that came too early fails the test instead of spoiling its
 * measurements. A new harness is made for each test, while m_home is shared and cleared between
 * them.
 */
#include "support/faultserver.h"
#include "ui/browser/listingadapter.h"
#include "ui/browser/listingtable.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

    // Waits until a while passes without a paint, then counts from nought.
    void waitForQuiet()
    {
        // Each round starts from zero and lasts 200 ms, so the loop ends with paints at 0 and the
        // caller can count on from there. There is no timeout: a widget that keeps painting keeps
        // this waiting.
        do {
            paints = 0;
            QTest::qWait(200);
        } while (paints > 0);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

QStringList files(int first, int count)
{
    QStringList keys;
    // Three digits with leading zeros make string order equal number order: files(60, 60) runs
    // from file-060.txt to file-119.txt, all sorting after files(0, 60).
    for (int i = first; i < first + count; ++i)
        keys.append(QStringLiteral("file-%1.txt").arg(i, 3, 10, QLatin1Char('0')));
    return keys;
}

} // namespace

class TstListingTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void laterPagesRepaintOnlyTheRowsTheyChange();
    void rowsLandingAboveKeepTheViewInPlace();
    void childrenUnfoldingAboveKeepTheViewInPlace();

private:
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstListingTable::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstListingTable::init()
{
    m_home->clear();
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
}

void TstListingTable::cleanup()
{
    m_rig.reset();
}

void TstListingTable::laterPagesRepaintOnlyTheRowsTheyChange()
{
    // The second page sorts below the rows in view; the third brings a folder, shown on top.
    FaultServer &server = m_rig->server();
    server.enqueue(FaultServer::Reply::ok(S3Replies::listingPage(files(0, 60), {}, true, u"t1"_s)));
    FaultServer::Reply second =
        FaultServer::Reply::ok(S3Replies::listingPage(files(60, 60), {}, true, u"t2"_s));
    // The delay has to outlast the first page's painting and the quiet period of at least 200 ms.
    second.delayMs = 1500;
    server.enqueue(second);
    FaultServer::Reply third =
        FaultServer::Reply::ok(S3Replies::listingPage(files(120, 1), {u"aaa/"_s}, false));
    third.delayMs = 1500;
    server.enqueue(third);

    BrowserModel *browser = m_rig->browser();
    ListingTable table(browser);
    table.resize(600, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Rows are painted on the viewport, so scroll bar repaints, due when the range grows, are not
    // counted.
    PaintCounter counter(table.viewport());
    browser->open(m_rig->account(), u"bucket"_s);

    QTRY_COMPARE(browser->itemCount(), 60);
    QTRY_VERIFY(counter.paints > 0);
    counter.waitForQuiet();
    QCOMPARE(browser->itemCount(), 60);
    const int firstMaximum = table.verticalScrollBar()->maximum();

    QTRY_COMPARE(browser->itemCount(), 120);
    // A larger scroll range shows that the new rows have been laid out; without this wait, zero
    // paints could just mean that nothing had happened yet.
    QTRY_VERIFY(table.verticalScrollBar()->maximum() > firstMaximum);
    QTest::qWait(100);
    QCOMPARE(counter.paints, 0);
    QCOMPARE(table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole), u"file-000.txt"_s);
    // The rows below are laid out all the same.
    table.scrollToBottom();
    const QModelIndex last =
        table.adapter()->index(table.adapter()->rowOfKey(u"file-119.txt"_s), 0);
    const QRect lastRect = table.visualRect(last);
    QVERIFY(table.viewport()->rect().contains(lastRect));
    QCOMPARE(table.indexAt(lastRect.center()), last);
    table.scrollToTop();
    // Scrolling to the top paints too. Those paints must settle first, or they would be taken for
    // the third page's.
    QTRY_VERIFY(counter.paints > 0);
    counter.waitForQuiet();
    QCOMPARE(browser->itemCount(), 120);

    QTRY_VERIFY(!browser->isLoading());
    // Now a paint is due, as the folder takes the top row and pushes the visible files down.
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole), u"aaa/"_s);
}

void TstListingTable::rowsLandingAboveKeepTheViewInPlace()
{
    // The second page sorts above every row of the first.
    FaultServer &server = m_rig->server();
    server.enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage(files(60, 60), {}, true, u"t1"_s)));
    FaultServer::Reply second =
        FaultServer::Reply::ok(S3Replies::listingPage(files(0, 60), {}, false));
    second.delayMs = 2000;
    server.enqueue(second);

    BrowserModel *browser = m_rig->browser();
    ListingTable table(browser);
    table.resize(600, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    browser->open(m_rig->account(), u"bucket"_s);
    QTRY_COMPARE(browser->itemCount(), 60);

    // Down the list with the keys, then a row picked in the middle of the view.
    const ListingAdapter *adapter = table.adapter();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(adapter->index(0, 0)).center());
    QTest::keyClick(&table, Qt::Key_End);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&table, Qt::Key_Up);
    const QString top = table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole).toString();
    // The view must have left the first row, otherwise there would be no scrolled position to
    // keep.
    QVERIFY2(top > u"file-060.txt"_s, qPrintable(top));
    const QModelIndex picked = table.indexAt(QPoint(1, table.viewport()->height() / 2));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(picked).center());
    // The key is kept because a plain QModelIndex does not follow inserted rows: file-090.txt sits
    // at row 30 now and at row 90 once the other 60 files land above it.
    const QString pickedKey = picked.data(ListingAdapter::KeyRole).toString();
    QCOMPARE(browser->selection(), QSet<QString>{pickedKey});
    const QRect pickedAt = table.visualRect(picked);
    QCOMPARE(browser->itemCount(), 60);

    QTRY_COMPARE(browser->itemCount(), 120);
    QCOMPARE(table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole).toString(), top);
    const QModelIndex pickedNow = adapter->index(adapter->rowOfKey(pickedKey), 0);
    // visualRect() is in viewport coordinates, so equal rectangles mean the row has not moved on
    // screen.
    QCOMPARE(table.visualRect(pickedNow), pickedAt);
    QVERIFY(table.selectionModel()->isRowSelected(pickedNow.row()));
}

QTEST_MAIN(TstListingTable)
void TstListingTable::childrenUnfoldingAboveKeepTheViewInPlace()
{
    // The tree unfolds every folder; the first folder's children come late.
    FaultServer &server = m_rig->server();
    server.enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage(files(0, 60), {u"aaa/"_s}, false)));
    QStringList children;
    for (const QString &name : files(0, 30))
        children.append(u"aaa/"_s + name);
    FaultServer::Reply inside = FaultServer::Reply::ok(S3Replies::listingPage(children, {}, false));
    inside.delayMs = 2000;
    server.enqueue(inside);

    BrowserModel *browser = m_rig->browser();
    browser->setViewMode(BrowserViewMode::Tree);
    ListingTable table(browser);
    table.resize(600, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    browser->open(m_rig->account(), u"bucket"_s);
    QTRY_COMPARE(browser->itemCount(), 61);
    // The folder's own listing must still be pending, as its 30 children are what should later
    // unfold above the view.
    QVERIFY(browser->loadingFolders().contains(u"aaa/"_s));

    const ListingAdapter *adapter = table.adapter();
    // Row 0 is the folder, so the first file is row 1.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(adapter->index(1, 0)).center());
    QTest::keyClick(&table, Qt::Key_End);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(&table, Qt::Key_Up);
    const QString top = table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole).toString();
    const QModelIndex picked = table.currentIndex();
    const QString pickedKey = picked.data(ListingAdapter::KeyRole).toString();
    const QRect pickedAt = table.visualRect(picked);
    QVERIFY(browser->loadingFolders().contains(u"aaa/"_s));

    // One folder, 60 files and 30 children make 91 rows; a file at row 41 moves to row 71.
    QTRY_COMPARE(adapter->rowCount(), 91);
    QCOMPARE(table.indexAt(QPoint(1, 1)).data(ListingAdapter::KeyRole).toString(), top);
    const QModelIndex pickedNow = adapter->index(adapter->rowOfKey(pickedKey), 0);
    QCOMPARE(table.visualRect(pickedNow), pickedAt);
}

#include "tst_listingtable.moc"
