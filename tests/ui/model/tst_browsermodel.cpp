/*
 * Drives a BrowserModel through opening, navigation, paging, failure, closing and delayed refresh,
 * and checks what it publishes. Tests of real listings use a moto server; tests that need a
 * certain page, delay or error queue replies on a fault server. Each test builds its harness in
 * m_rig, and cleanup destroys it. Prefix, history and isLoading change inside the call, while
 * items arrive through the event loop, so the tests compare the first at once and wait for
 * isLoading to drop before looking at the second.
 */
#include "core/accounts/keychainstore.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Keeps the order shown, so a comparison of the result checks order as well as content.
QStringList keysOf(const QList<BrowserItem> &items)
{
    QStringList keys;
    for (const BrowserItem &item : items)
        keys.append(item.key);
    return keys;
}

} // namespace

class TstBrowserModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensTheRootAndNavigatesWithHistory();
    void historyEdgeCases();
    void breadcrumbsLeadToEachFolderAbove_data();
    void breadcrumbsLeadToEachFolderAbove();
    void closeKeepsHistoryAndFilter();
    void pagedListingPublishesAfterEachPage();
    void newerLoadDiscardsTheOlderListing();
    void truncatedPageWithoutTokenEndsTheListing();
    void failureOnALaterPageKeepsEarlierItems();
    void missingSecretBecomesTheErrorMessage();
    void refreshSoonCoalescesABurst();
    void viewModeComesFromAndGoesToTheUserDefault();

private:
    // Members are destroyed in reverse order, so the harness goes before the home it works in.
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstBrowserModel::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstBrowserModel::init()
{
    m_home->clear();
}

void TstBrowserModel::cleanup()
{
    // Runs after a test that returned early on a failed check too, so no browser lives on into the
    // next init, which clears the home.
    m_rig.reset();
}

void TstBrowserModel::opensTheRootAndNavigatesWithHistory()
{
    MotoFixture moto;
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
    const QString bucket = TestServices::uniqueName(QStringLiteral("browse"));
    moto.createBucket(bucket);
    // Two keys share docs/ and one lies under pics/, so the root must show two folders and one
    // file, not four objects.
    moto.putObjects(bucket, {QStringLiteral("a.txt"), QStringLiteral("docs/readme.md"),
                             QStringLiteral("docs/sub/x.bin"), QStringLiteral("pics/p.png")});

    m_rig->browser()->open(m_rig->account(), bucket);
    // Loading is set before open returns; otherwise the wait below could pass before the listing
    // had begun.
    QVERIFY(m_rig->browser()->isLoading());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(m_rig->browser()->errorMessage(), std::nullopt);
    // Each page gives its folders first, then its files.
    QCOMPARE(
        keysOf(m_rig->browser()->items()),
        (QStringList{QStringLiteral("docs/"), QStringLiteral("pics/"), QStringLiteral("a.txt")}));
    QVERIFY(m_rig->browser()->items().first().isFolder);
    // At the root the bucket is the one crumb.
    QCOMPARE(m_rig->browser()->breadcrumbs().size(), 1);

    m_rig->browser()->navigate(QStringLiteral("docs/"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(keysOf(m_rig->browser()->items()),
             (QStringList{QStringLiteral("docs/sub/"), QStringLiteral("docs/readme.md")}));
    // The root is kept in the history as an empty prefix, so a stack holding "" is not an empty
    // stack.
    QCOMPARE(m_rig->browser()->backStack(), QStringList{QStringLiteral("")});
    QCOMPARE(m_rig->browser()->breadcrumbs(),
             (QList<BrowserModel::Breadcrumb>{{bucket, QStringLiteral("")},
                                              {QStringLiteral("docs"), QStringLiteral("docs/")}}));

    m_rig->browser()->goBack();
    QCOMPARE(m_rig->browser()->prefix(), QString());
    QCOMPARE(m_rig->browser()->forwardStack(), QStringList{QStringLiteral("docs/")});
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(
        keysOf(m_rig->browser()->items()),
        (QStringList{QStringLiteral("docs/"), QStringLiteral("pics/"), QStringLiteral("a.txt")}));

    m_rig->browser()->goForward();
    QCOMPARE(m_rig->browser()->prefix(), QStringLiteral("docs/"));
    QVERIFY(!m_rig->browser()->canGoForward());
    // goUp counts as a navigation, not as a step back: the back stack goes from [""] after
    // goForward to ["", "docs/"] here.
    m_rig->browser()->goUp();
    QCOMPARE(m_rig->browser()->prefix(), QString());
    QCOMPARE(m_rig->browser()->backStack(),
             (QStringList{QStringLiteral(""), QStringLiteral("docs/")}));
    // moto is a local and goes before cleanup destroys the harness, so the listing has to end
    // here.
    QTRY_VERIFY(!m_rig->browser()->isLoading());
}

void TstBrowserModel::historyEdgeCases()
{
    MotoFixture moto;
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
    const QString bucket = TestServices::uniqueName(QStringLiteral("history"));
    moto.createBucket(bucket);

    // Without a bucket nothing moves.
    m_rig->browser()->navigate(QStringLiteral("a/"));
    QVERIFY(m_rig->browser()->backStack().isEmpty());
    QCOMPARE(m_rig->browser()->prefix(), QString());

    m_rig->browser()->open(m_rig->account(), bucket);
    // The spy misses the start of the load but may record its end, so it is cleared before the
    // counting.
    QSignalSpy loads(m_rig->browser(), &BrowserModel::isLoadingChanged);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    loads.clear();
    // At the root with no history all three have nowhere to go and must not start a load.
    m_rig->browser()->goBack();
    m_rig->browser()->goForward();
    m_rig->browser()->goUp();
    QCOMPARE(loads.size(), 0);

    // The prefix already shown counts again.
    m_rig->browser()->navigate(QString());
    QCOMPARE(m_rig->browser()->backStack(), QStringList{QStringLiteral("")});
    m_rig->browser()->navigate(QStringLiteral("a/b/"));
    m_rig->browser()->goUp();
    QCOMPARE(m_rig->browser()->prefix(), QStringLiteral("a/"));
    m_rig->browser()->goUp();
    QCOMPARE(m_rig->browser()->prefix(), QString());
    // The stack grew by one at each call: "" from navigating to the shown root, "" from leaving it
    // for a/b/, then "a/b/" and "a/" from the two steps up. goUp climbs one folder at a time, so
    // a/b/ leads to a/ before the root.
    QCOMPARE(m_rig->browser()->backStack(),
             (QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral("a/b/"),
                          QStringLiteral("a/")}));

    // Back and forward keep the filter; navigation clears it and the forward history.
    m_rig->browser()->setSearchText(QStringLiteral("report"));
    // Takes "a/" off the end of the back stack.
    m_rig->browser()->goBack();
    QCOMPARE(m_rig->browser()->searchText(), QStringLiteral("report"));
    QCOMPARE(m_rig->browser()->prefix(), QStringLiteral("a/"));
    m_rig->browser()->navigate(QStringLiteral("c/"));
    QCOMPARE(m_rig->browser()->searchText(), QString());
    QVERIFY(m_rig->browser()->forwardStack().isEmpty());

    // Opening the shown bucket again returns to its root with no history.
    m_rig->browser()->open(m_rig->account(), bucket);
    QCOMPARE(m_rig->browser()->prefix(), QString());
    QVERIFY(!m_rig->browser()->canGoBack());
    QVERIFY(!m_rig->browser()->canGoForward());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
}

void TstBrowserModel::closeKeepsHistoryAndFilter()
{
    MotoFixture moto;
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
    const QString bucket = TestServices::uniqueName(QStringLiteral("close"));
    moto.createBucket(bucket);
    moto.putObject(bucket, QStringLiteral("f.txt"));
    m_rig->browser()->open(m_rig->account(), bucket);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // No wait follows, so close can meet this listing still running.
    m_rig->browser()->navigate(QStringLiteral("x/"));
    m_rig->browser()->setSearchText(QStringLiteral("q"));
    m_rig->browser()->setSelection({QStringLiteral("x/f")});

    m_rig->browser()->close();
    QCOMPARE(m_rig->browser()->bucket(), std::nullopt);
    QCOMPARE(m_rig->browser()->account(), std::nullopt);
    QCOMPARE(m_rig->browser()->prefix(), QString());
    QVERIFY(m_rig->browser()->items().isEmpty());
    QVERIFY(m_rig->browser()->selection().isEmpty());
    // This entry comes from leaving the root for x/; closing neither adds to the history nor
    // empties it.
    QCOMPARE(m_rig->browser()->backStack(), QStringList{QStringLiteral("")});
    QCOMPARE(m_rig->browser()->searchText(), QStringLiteral("q"));
    QCOMPARE(m_rig->browser()->breadcrumbs().size(), 0);

    // A listing that was running when the browser closed never shows up.
    QTest::qWait(200);
    QVERIFY(m_rig->browser()->items().isEmpty());
    // Without a bucket a load does nothing.
    m_rig->browser()->load();
    QVERIFY(m_rig->browser()->items().isEmpty());
}

void TstBrowserModel::breadcrumbsLeadToEachFolderAbove_data()
{
    using Crumbs = QList<BrowserModel::Breadcrumb>;
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<Crumbs>("expected");
    // Each crumb's target is the whole prefix up to and including its own slash. The rows leave
    // out the bucket's crumb, which the test puts in front.
    QTest::newRow("nested") << QStringLiteral("docs/sub/")
                            << Crumbs{{QStringLiteral("docs"), QStringLiteral("docs/")},
                                      {QStringLiteral("sub"), QStringLiteral("docs/sub/")}};
    // A folder named "" is a folder of its own: its crumb leads to it, not past it.
    QTest::newRow("empty name inside") << QStringLiteral("a//b/")
                                       << Crumbs{{QStringLiteral("a"), QStringLiteral("a/")},
                                                 {QString(), QStringLiteral("a//")},
                                                 {QStringLiteral("b"), QStringLiteral("a//b/")}};
    // Two slashes make two nested folders without names, told apart by their targets "/" and "//".
    QTest::newRow("empty names at the root")
        << QStringLiteral("//")
        << Crumbs{{QString(), QStringLiteral("/")}, {QString(), QStringLiteral("//")}};
}

void TstBrowserModel::breadcrumbsLeadToEachFolderAbove()
{
    QFETCH(QString, prefix);
    QFETCH(QList<BrowserModel::Breadcrumb>, expected);
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    // Answers the root's listing and the prefix's alike with an empty page; the crumbs come from
    // the prefix and not from what is listed.
    m_rig->server().setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    m_rig->open(QStringLiteral("bucket"));

    m_rig->browser()->navigate(prefix);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    expected.prepend({QStringLiteral("bucket"), QString()});
    QCOMPARE(m_rig->browser()->breadcrumbs(), expected);
}

void TstBrowserModel::pagedListingPublishesAfterEachPage()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    QStringList keys;
    // Four digits with leading zeros keep text order and number order the same, from k0000 to
    // k2499.
    for (int i = 0; i < 2500; ++i)
        keys.append(QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')));
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::listingPage(keys.mid(0, 1000), {}, true, QStringLiteral("page2"))));
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::listingPage(keys.mid(1000, 1000), {}, true, QStringLiteral("page3"))));
    // The last 500 keys, marked as not truncated and without a token, which ends the listing.
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage(keys.mid(2000), {}, false)));

    QList<qsizetype> published;
    // Records the total at each signal, so a page added without a signal, or a signal without a
    // new page, shows up.
    connect(m_rig->browser(), &BrowserModel::itemsChanged, this,
            [&] { published.append(m_rig->browser()->items().size()); });
    m_rig->open(QStringLiteral("bucket"));
    // The sizes are running totals, not page sizes. No wait is needed, since the harness's own
    // open returns after the listing has ended, unlike the browser's.
    QCOMPARE(published, (QList<qsizetype>{1000, 2000, 2500}));
    QCOMPARE(keysOf(m_rig->browser()->items()), keys);
    const QList<FaultServer::Request> requests = m_rig->server().requests();
    QCOMPARE(requests.size(), 3);
    // The token of each reply goes into the request after it; the first request has none to send.
    QVERIFY(!requests.at(0).target.contains("continuation-token"));
    QVERIFY(requests.at(1).target.contains("continuation-token=page2"));
    QVERIFY(requests.at(2).target.contains("continuation-token=page3"));
}

void TstBrowserModel::newerLoadDiscardsTheOlderListing()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    FaultServer::Reply late =
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("old.txt")}, {}, false));
    late.delayMs = 400;
    m_rig->server().enqueue(late);
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("sub/new.txt")}, {}, false)));

    QStringList everShown;
    // Collects the keys shown at each change, so that a brief appearance of old.txt is caught even
    // if it is replaced later.
    connect(m_rig->browser(), &BrowserModel::itemsChanged, this,
            [&] { everShown += keysOf(m_rig->browser()->items()); });
    m_rig->browser()->open(m_rig->account(), QStringLiteral("bucket"));
    // The first request has to reach the server before navigating. Otherwise the listing of sub/
    // could take the late reply meant for the root.
    QTRY_COMPARE(m_rig->server().requests().size(), 1);
    m_rig->browser()->navigate(QStringLiteral("sub/"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(keysOf(m_rig->browser()->items()), QStringList{QStringLiteral("sub/new.txt")});

    // Past the moment the first reply arrives, it has still not been shown.
    QTest::qWait(700);
    QCOMPARE(keysOf(m_rig->browser()->items()), QStringList{QStringLiteral("sub/new.txt")});
    QCOMPARE(everShown, QStringList{QStringLiteral("sub/new.txt")});
    QVERIFY(!m_rig->browser()->isLoading());
}

void TstBrowserModel::truncatedPageWithoutTokenEndsTheListing()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    // Says that there is more but names no token, so there is nothing to ask for the next page
    // with.
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::listingPage({QStringLiteral("a.txt")}, {QStringLiteral("d/")}, true)));
    // Were the listing to ask again, it would go on for ever.
    m_rig->server().setFallback(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("again.txt")}, {}, true)));

    m_rig->browser()->open(m_rig->account(), QStringLiteral("bucket"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // The page is shown, and the listing says it did not end as a listing should.
    QCOMPARE(keysOf(m_rig->browser()->items()),
             (QStringList{QStringLiteral("d/"), QStringLiteral("a.txt")}));
    QCOMPARE(m_rig->browser()->listingError(),
             std::optional<QString>(QStringLiteral("Could not parse the server response.")));
    // Leaves time for a second request, which would be sent from the event loop.
    QTest::qWait(100);
    QCOMPARE(m_rig->server().requests().size(), 1);
}

void TstBrowserModel::failureOnALaterPageKeepsEarlierItems()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::listingPage(
        {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {}, true, QStringLiteral("next"))));
    // The second page is refused after the first was already published.
    m_rig->server().enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("Access Denied"))));

    m_rig->browser()->open(m_rig->account(), QStringLiteral("bucket"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(keysOf(m_rig->browser()->items()),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // Checked first, because the next line dereferences it.
    QVERIFY(m_rig->browser()->listingError().has_value());
    QVERIFY2(m_rig->browser()->listingError()->contains(QStringLiteral("Access Denied")),
             qPrintable(*m_rig->browser()->listingError()));
    QCOMPARE(m_rig->server().requests().size(), 2);
    QVERIFY(m_rig->server().requests().at(1).target.contains("continuation-token=next"));

    // The next load clears the message when it starts.
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("c.txt")}, {}, false)));
    // The old items go at once too: when load returns, the list is empty until the first page
    // arrives.
    m_rig->browser()->load();
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
    QVERIFY(m_rig->browser()->items().isEmpty());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
}

void TstBrowserModel::missingSecretBecomesTheErrorMessage()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
    KeychainStore::deleteSecret(m_rig->account().accessKeyID);
    // A store started after the secret went has nothing to sign with.
    m_rig->restartStore();

    // The bucket is never created; the load fails for want of a secret before the server could say
    // that it is missing.
    m_rig->browser()->open(m_rig->account(), QStringLiteral("bucket"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QVERIFY(m_rig->browser()->listingError().has_value());
    QVERIFY2(m_rig->browser()->listingError()->startsWith(QStringLiteral("Keychain error: ")),
             qPrintable(*m_rig->browser()->listingError()));
}

void TstBrowserModel::refreshSoonCoalescesABurst()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    m_rig->server().setFallback(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("a.txt")}, {}, false)));
    m_rig->browser()->open(m_rig->account(), QStringLiteral("bucket"));
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // The request made by opening; the counts below include it.
    QCOMPARE(m_rig->server().requests().size(), 1);

    // Three calls 0.2 s apart give one reload, 0.6 s after the last.
    m_rig->browser()->refreshSoon();
    m_rig->sleeper().advance(200ms);
    m_rig->browser()->refreshSoon();
    m_rig->sleeper().advance(200ms);
    m_rig->browser()->refreshSoon();
    // Calls at 0, 200 and 400 ms put the reload at 1000 ms. This step stops at 999 and the next
    // one reaches 1000.
    m_rig->sleeper().advance(599ms);
    QVERIFY(!m_rig->browser()->isLoading());
    m_rig->sleeper().advance(1ms);
    QVERIFY(m_rig->browser()->isLoading());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // Goes on long after the first two calls would have come due, at 600 and 800 ms, so a timer
    // left over would show as a third request.
    m_rig->sleeper().advance(2000ms);
    QTest::qWait(50);
    QCOMPARE(m_rig->server().requests().size(), 2);

    // A reload that comes due after the bucket closed finds nothing to list.
    m_rig->browser()->refreshSoon();
    m_rig->browser()->close();
    m_rig->sleeper().advance(600ms);
    QVERIFY(!m_rig->browser()->isLoading());
    // Nothing is left sleeping: the pending refresh came due and ended without a request.
    QCOMPARE(m_rig->sleeper().sleeping(), 0);
    QTest::qWait(50);
    QCOMPARE(m_rig->server().requests().size(), 2);
}

void TstBrowserModel::viewModeComesFromAndGoesToTheUserDefault()
{
    // Has the organization and application name of the app's own settings, so this object and the
    // browser share one file.
    QSettings settings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox"));
    settings.setValue(QString::fromLatin1(BrowserModel::kViewModeKey), QStringLiteral("icons"));
    // Puts the value on disk, where the browser's own settings access can find it when the harness
    // makes the browser.
    settings.sync();
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto);
    QCOMPARE(m_rig->browser()->viewMode(), BrowserViewMode::Icons);

    // Spelled with a capital, the stored mode is not one.
    settings.setValue(QString::fromLatin1(BrowserModel::kViewModeKey), QStringLiteral("Icons"));
    settings.sync();
    // The mode is read when a browser is made, so a changed default needs a new one.
    m_rig->remakeBrowser();
    QCOMPARE(m_rig->browser()->viewMode(), BrowserViewMode::List);

    QSignalSpy changes(m_rig->browser(), &BrowserModel::viewModeChanged);
    // Choosing the mode already shown neither signals nor stores: the unusable "Icons" is still in
    // the file afterwards.
    m_rig->browser()->setViewMode(BrowserViewMode::List);
    QCOMPARE(changes.size(), 0);
    settings.sync();
    QCOMPARE(settings.value(QString::fromLatin1(BrowserModel::kViewModeKey)).toString(),
             QStringLiteral("Icons"));

    m_rig->browser()->setViewMode(BrowserViewMode::Tree);
    QCOMPARE(changes.size(), 1);
    // Here sync works the other way and picks up what the browser wrote.
    settings.sync();
    QCOMPARE(settings.value(QString::fromLatin1(BrowserModel::kViewModeKey)).toString(),
             QStringLiteral("tree"));
}

QTEST_GUILESS_MAIN(TstBrowserModel)
#include "tst_browsermodel.moc"
