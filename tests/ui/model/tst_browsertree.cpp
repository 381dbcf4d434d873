#include "core/s3/s3object.h"
#include "support/faultserver.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QLocale>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

FaultServer::Reply page(const QStringList &files, const QStringList &folders, int delayMs = 0,
                        const QString &next = {})
{
    QList<S3Object> objects;
    for (const QString &key : files)
        objects.append({key, 1, std::nullopt, u"e"_s});
    FaultServer::Reply reply =
        FaultServer::Reply::ok(S3Replies::objectPage(objects, folders, !next.isEmpty(), next));
    reply.delayMs = delayMs;
    return reply;
}

// The listing requests sent for this prefix (URL-encoded in the query).
int listingsOf(const FaultServer &server, const QByteArray &encodedPrefix)
{
    int count = 0;
    for (const FaultServer::Request &request : server.requests()) {
        const QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
        if (request.method == "GET" && query.split('&').contains("prefix=" + encodedPrefix))
            ++count;
    }
    return count;
}

QStringList rowKeys(const BrowserModel &browser)
{
    QStringList keys;
    for (const BrowserRow &row : browser.displayedRows())
        keys.append(row.item().key);
    return keys;
}

} // namespace

// Opening folder rows and the breadth-first unfold of tree mode, against the fault server.
class TstBrowserTree : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void toggleListsOnceAndKeepsTheCache();
    void failedChildListingCollapsesAndShowsInTheBar();
    void unfoldStopsAtTheLimit_data();
    void unfoldStopsAtTheLimit();
    void unfoldWaitsForAFolderAlreadyBeingListed();
    void childListingOfAnEarlierBucketIsDropped();
    void treeAgainRestartsTheWalkWithoutListingTwice();
    void aKeyListedTwiceShowsOnce_data();
    void aKeyListedTwiceShowsOnce();

private:
    void open(const QString &bucket = u"bucket"_s);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstBrowserTree::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstBrowserTree::init()
{
    m_home->clear();
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer, u"Tree"_s);
}

void TstBrowserTree::cleanup()
{
    m_rig.reset();
}

void TstBrowserTree::open(const QString &bucket)
{
    // Generous: 25,000 listed items take seconds under the sanitizers.
    m_rig->open(bucket, 60000);
}

void TstBrowserTree::toggleListsOnceAndKeepsTheCache()
{
    m_rig->server().enqueue(page({u"z.txt"_s}, {u"docs/"_s}));
    open();
    const BrowserItem docs = BrowserItem::folder(u"docs/"_s);

    // Closing and reopening while the first listing runs sends no second request.
    m_rig->server().enqueue(page({u"docs/a.txt"_s}, {}, 300));
    m_rig->browser()->toggleExpanded(docs);
    QCOMPARE(m_rig->browser()->loadingFolders(), QSet<QString>{u"docs/"_s});
    m_rig->browser()->toggleExpanded(docs);
    m_rig->browser()->toggleExpanded(docs);
    QTRY_VERIFY(m_rig->browser()->loadingFolders().isEmpty());
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"docs/"_s, u"docs/a.txt"_s, u"z.txt"_s}));

    // Collapsed, the children stay cached: reopening sends nothing.
    m_rig->browser()->toggleExpanded(docs);
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"docs/"_s, u"z.txt"_s}));
    m_rig->browser()->toggleExpanded(docs);
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"docs/"_s, u"docs/a.txt"_s, u"z.txt"_s}));
    QCOMPARE(listingsOf(m_rig->server(), "docs%2F"), 1);
    // A file row has nothing to open.
    m_rig->browser()->toggleExpanded(BrowserItem::file({u"z.txt"_s, 1, {}, {}}));
    QCOMPARE(m_rig->browser()->expandedFolders(), QSet<QString>{u"docs/"_s});

    // A reload forgets everything.
    m_rig->server().enqueue(page({u"z.txt"_s}, {u"docs/"_s}));
    open();
    QVERIFY(m_rig->browser()->expandedFolders().isEmpty());
    m_rig->server().enqueue(page({u"docs/a.txt"_s}, {}));
    m_rig->browser()->toggleExpanded(docs);
    QTRY_COMPARE(rowKeys(*m_rig->browser()).size(), 3);
    QCOMPARE(listingsOf(m_rig->server(), "docs%2F"), 2);
}

void TstBrowserTree::failedChildListingCollapsesAndShowsInTheBar()
{
    m_rig->server().enqueue(page({u"z.txt"_s}, {u"docs/"_s, u"pics/"_s}));
    open();
    m_rig->server().enqueue(
        FaultServer::Reply::status(403, S3Replies::error(u"AccessDenied"_s, u"Access Denied"_s)));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"docs/"_s));
    QTRY_VERIFY(m_rig->browser()->loadingFolders().isEmpty());
    QVERIFY(m_rig->browser()->expandedFolders().isEmpty());
    // Not "Could Not Load": the rows stay usable under the message bar.
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
    QVERIFY(m_rig->browser()->errorMessage().has_value());
    QVERIFY2(m_rig->browser()->errorMessage()->contains(u"Access Denied"_s),
             qPrintable(*m_rig->browser()->errorMessage()));
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"docs/"_s, u"pics/"_s, u"z.txt"_s}));
}

void TstBrowserTree::unfoldStopsAtTheLimit_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("children");
    QTest::addColumn<QStringList>("expanded");

    // At the limit already: nothing is opened.
    QTest::newRow("at the limit") << 25000 << 0 << QStringList{};
    // Ten below: the first folder's 30 children pass the limit by 20, and no second folder opens.
    QTest::newRow("passed by one folder") << 24990 << 30 << QStringList{u"f0/"_s};
}

void TstBrowserTree::unfoldStopsAtTheLimit()
{
    QFETCH(int, listed);
    QFETCH(int, children);
    QFETCH(QStringList, expanded);
    // Pages of 1000: the first with two folders, the rest files.
    const int pages = (listed + 999) / 1000;
    for (int p = 0; p < pages; ++p) {
        QStringList files;
        QStringList folders;
        const int first = p * 1000;
        const int last = qMin(listed, first + 1000);
        for (int i = first; i < last; ++i) {
            if (i < 2)
                folders.append(u"f%1/"_s.arg(i));
            else
                files.append(u"file%1"_s.arg(i));
        }
        m_rig->server().enqueue(
            page(files, folders, 0, p + 1 < pages ? u"t%1"_s.arg(p) : QString()));
    }
    QStringList childFiles;
    for (int i = 0; i < children; ++i)
        childFiles.append(u"f0/c%1"_s.arg(i));
    m_rig->server().enqueue(page(childFiles, {}));

    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    open();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->browser()->isExpandingAll(), 60000);
    QCOMPARE(m_rig->browser()->errorMessage(),
             u"Tree view stopped unfolding after 25,000 items."_s);
    QCOMPARE(m_rig->browser()->expandedFolders(), QSet<QString>(expanded.begin(), expanded.end()));
    QCOMPARE(m_rig->server().requests().size(), pages + (children > 0 ? 1 : 0));
    QCOMPARE(m_rig->browser()->displayedRows().size(), listed + children);
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
}

void TstBrowserTree::unfoldWaitsForAFolderAlreadyBeingListed()
{
    m_rig->server().enqueue(page({}, {u"a/"_s, u"b/"_s}));
    open();
    // a/ is being listed by a click when the walk reaches it.
    m_rig->server().enqueue(page({u"a/x"_s}, {u"a/sub/"_s}, 400));
    m_rig->server().enqueue(page({u"b/y"_s}, {}));
    m_rig->server().enqueue(page({u"a/sub/z"_s}, {}));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"a/"_s));
    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    QVERIFY(m_rig->browser()->isExpandingAll());
    QTRY_VERIFY(!m_rig->browser()->isExpandingAll());

    // The walk went on into a/'s subtree instead of skipping it, and listed a/ only once.
    QCOMPARE(rowKeys(*m_rig->browser()),
             (QStringList{u"a/"_s, u"a/sub/"_s, u"a/sub/z"_s, u"a/x"_s, u"b/"_s, u"b/y"_s}));
    QCOMPARE(listingsOf(m_rig->server(), "a%2F"), 1);
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);
}

void TstBrowserTree::childListingOfAnEarlierBucketIsDropped()
{
    m_rig->server().enqueue(page({}, {u"photos/"_s}));
    open(u"bucket-a"_s);
    // A's listing of photos/ answers late, after B shows its own photos/.
    m_rig->server().enqueue(page({u"photos/only-in-a.jpg"_s}, {}, 800));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"photos/"_s));
    // Replies go out in the order requests arrive: let A's request take the late one.
    QTRY_COMPARE(m_rig->server().requests().size(), 2);

    m_rig->server().enqueue(page({}, {u"photos/"_s}));
    open(u"bucket-b"_s);
    m_rig->server().enqueue(page({u"photos/only-in-b.jpg"_s}, {}));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"photos/"_s));
    QTRY_COMPARE(rowKeys(*m_rig->browser()),
                 (QStringList{u"photos/"_s, u"photos/only-in-b.jpg"_s}));

    // Once A's reply is in, B still shows only its own children, open and not loading.
    QTRY_COMPARE(m_rig->server().requests().size(), 4);
    QTest::qWait(1000);
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"photos/"_s, u"photos/only-in-b.jpg"_s}));
    QCOMPARE(m_rig->browser()->expandedFolders(), QSet<QString>{u"photos/"_s});
    QVERIFY(m_rig->browser()->loadingFolders().isEmpty());

    // Deleting B's row deletes B's key.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::deleteResult({})));
    m_rig->server().setFallback(page({}, {}));
    m_rig->browser()->setSelection({u"photos/only-in-b.jpg"_s});
    m_rig->browser()->deleteItems(m_rig->browser()->selectedItems());
    QTRY_COMPARE(m_rig->server().requests().size(), 6);
    const FaultServer::Request deletion = m_rig->server().requests().at(4);
    QCOMPARE(deletion.method, QByteArray("POST"));
    QVERIFY2(deletion.target.startsWith("/bucket-b?delete"), deletion.target.constData());
    QVERIFY(deletion.body.contains("<Key>photos/only-in-b.jpg</Key>"));
}

void TstBrowserTree::treeAgainRestartsTheWalkWithoutListingTwice()
{
    m_rig->server().enqueue(page({}, {u"a/"_s, u"b/"_s}));
    open();
    m_rig->server().enqueue(page({u"a/x"_s}, {}, 400));
    m_rig->server().enqueue(page({u"b/y"_s}, {}));
    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    QTRY_COMPARE(m_rig->server().requests().size(), 2);
    // List mode nests open folders too: the walk goes on.
    m_rig->browser()->setViewMode(BrowserViewMode::List);
    QVERIFY(m_rig->browser()->isExpandingAll());
    // Tree again: a new walk, which waits for a/ instead of listing it again.
    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    QVERIFY(m_rig->browser()->isExpandingAll());
    QTRY_VERIFY(!m_rig->browser()->isExpandingAll());
    QCOMPARE(rowKeys(*m_rig->browser()), (QStringList{u"a/"_s, u"a/x"_s, u"b/"_s, u"b/y"_s}));
    QCOMPARE(listingsOf(m_rig->server(), "a%2F"), 1);
    QCOMPARE(listingsOf(m_rig->server(), "b%2F"), 1);
}

void TstBrowserTree::aKeyListedTwiceShowsOnce_data()
{
    QTest::addColumn<BrowserViewMode>("mode");
    QTest::newRow("list") << BrowserViewMode::List;
    QTest::newRow("tree") << BrowserViewMode::Tree;
}

void TstBrowserTree::aKeyListedTwiceShowsOnce()
{
    QFETCH(BrowserViewMode, mode);
    m_rig->browser()->setViewMode(mode);
    FaultServer &server = m_rig->server();
    server.setFallback(page({}, {}));
    // A folder and a file repeated within a page and on the next one, which also names keys of
    // the folder's own listing.
    server.enqueue(page({u"x.txt"_s, u"x.txt"_s}, {u"dup/"_s, u"dup/"_s}, 0, u"t1"_s));
    server.enqueue(page({u"x.txt"_s, u"dup/a.txt"_s}, {u"dup/"_s, u"dup/in/"_s}));
    // The folder's children repeat too, and name the folder itself and a key outside it, as a
    // server that ignores the prefix would.
    server.enqueue(page({u"dup/a.txt"_s, u"dup/a.txt"_s, u"x.txt"_s},
                        {u"dup/"_s, u"dup/in/"_s, u"dup/in/"_s}));
    open();
    if (mode == BrowserViewMode::List)
        m_rig->browser()->toggleExpanded(BrowserItem::folder(u"dup/"_s));
    QTRY_VERIFY(m_rig->browser()->expandedFolders().contains(u"dup/"_s));
    QTRY_VERIFY(m_rig->browser()->loadingFolders().isEmpty());
    QTRY_VERIFY(!m_rig->browser()->isExpandingAll());

    const QStringList rows = {u"dup/"_s, u"dup/in/"_s, u"dup/a.txt"_s, u"x.txt"_s};
    QCOMPARE(rowKeys(*m_rig->browser()), rows);
    QCOMPARE(m_rig->browser()->itemCount(), 2);
    QCOMPARE(m_rig->browser()->folderCount(), 1);
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(m_rig->browser()->rowOfKey(rows[row]), row);
    m_rig->browser()->setSelection({u"dup/a.txt"_s, u"x.txt"_s});
    QCOMPARE(m_rig->browser()->selectedItems().size(), 2);
}

QTEST_GUILESS_MAIN(TstBrowserTree)
#include "tst_browsertree.moc"
