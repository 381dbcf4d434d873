#include "core/accounts/accountstore.h"
#include "core/accounts/keychainstore.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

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
    void closeKeepsHistoryAndFilter();
    void pagedListingPublishesAfterEachPage();
    void newerLoadDiscardsTheOlderListing();
    void truncatedPageWithoutTokenEndsTheListing();
    void failureOnALaterPageKeepsEarlierItems();
    void missingSecretBecomesTheErrorMessage();
    void refreshSoonCoalescesABurst();
    void viewModeComesFromAndGoesToTheUserDefault();

private:
    // A browser over a store holding one account connected to whatever the S3 seam names now.
    void makeBrowser();

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<TransferManager> m_transfers;
    std::shared_ptr<ManualSleeper> m_sleeper;
    std::unique_ptr<BrowserModel> m_browser;
    Account m_account;
};

void TstBrowserModel::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstBrowserModel::init()
{
    m_home->clear();
    TestAccounts::pointS3At(TestServices::moto());
}

void TstBrowserModel::cleanup()
{
    m_browser.reset();
    m_accounts.reset();
    m_transfers.reset();
}

void TstBrowserModel::makeBrowser()
{
    m_accounts = std::make_unique<AccountStore>();
    m_transfers = std::make_unique<TransferManager>();
    m_sleeper = std::make_shared<ManualSleeper>();
    m_account = TestAccounts::make(QStringLiteral("Work"));
    m_accounts->add(m_account, QStringLiteral("test-secret"));
    m_browser = std::make_unique<BrowserModel>(m_accounts.get(), m_transfers.get(),
                                               testShellServices(nullptr, nullptr, m_sleeper));
}

void TstBrowserModel::opensTheRootAndNavigatesWithHistory()
{
    MotoFixture moto;
    const QString bucket = TestServices::uniqueName(QStringLiteral("browse"));
    moto.createBucket(bucket);
    moto.putObjects(bucket, {QStringLiteral("a.txt"), QStringLiteral("docs/readme.md"),
                             QStringLiteral("docs/sub/x.bin"), QStringLiteral("pics/p.png")});
    makeBrowser();

    m_browser->open(m_account, bucket);
    QVERIFY(m_browser->isLoading());
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(m_browser->errorMessage(), std::nullopt);
    // Each page gives its folders first, then its files.
    QCOMPARE(
        keysOf(m_browser->items()),
        (QStringList{QStringLiteral("docs/"), QStringLiteral("pics/"), QStringLiteral("a.txt")}));
    QVERIFY(m_browser->items().first().isFolder);
    QCOMPARE(m_browser->breadcrumbs().size(), 1);

    m_browser->navigate(QStringLiteral("docs/"));
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(keysOf(m_browser->items()),
             (QStringList{QStringLiteral("docs/sub/"), QStringLiteral("docs/readme.md")}));
    QCOMPARE(m_browser->backStack(), QStringList{QStringLiteral("")});
    QCOMPARE(m_browser->breadcrumbs(),
             (QList<BrowserModel::Breadcrumb>{{bucket, QStringLiteral("")},
                                              {QStringLiteral("docs"), QStringLiteral("docs/")}}));

    m_browser->goBack();
    QCOMPARE(m_browser->prefix(), QString());
    QCOMPARE(m_browser->forwardStack(), QStringList{QStringLiteral("docs/")});
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(
        keysOf(m_browser->items()),
        (QStringList{QStringLiteral("docs/"), QStringLiteral("pics/"), QStringLiteral("a.txt")}));

    m_browser->goForward();
    QCOMPARE(m_browser->prefix(), QStringLiteral("docs/"));
    QVERIFY(!m_browser->canGoForward());
    m_browser->goUp();
    QCOMPARE(m_browser->prefix(), QString());
    QCOMPARE(m_browser->backStack(), (QStringList{QStringLiteral(""), QStringLiteral("docs/")}));
    QTRY_VERIFY(!m_browser->isLoading());
}

void TstBrowserModel::historyEdgeCases()
{
    MotoFixture moto;
    const QString bucket = TestServices::uniqueName(QStringLiteral("history"));
    moto.createBucket(bucket);
    makeBrowser();

    // Without a bucket nothing moves.
    m_browser->navigate(QStringLiteral("a/"));
    QVERIFY(m_browser->backStack().isEmpty());
    QCOMPARE(m_browser->prefix(), QString());

    m_browser->open(m_account, bucket);
    QSignalSpy loads(m_browser.get(), &BrowserModel::isLoadingChanged);
    QTRY_VERIFY(!m_browser->isLoading());
    loads.clear();
    m_browser->goBack();
    m_browser->goForward();
    m_browser->goUp();
    QCOMPARE(loads.size(), 0);

    // The prefix already shown counts again.
    m_browser->navigate(QString());
    QCOMPARE(m_browser->backStack(), QStringList{QStringLiteral("")});
    m_browser->navigate(QStringLiteral("a/b/"));
    m_browser->goUp();
    QCOMPARE(m_browser->prefix(), QStringLiteral("a/"));
    m_browser->goUp();
    QCOMPARE(m_browser->prefix(), QString());
    QCOMPARE(m_browser->backStack(), (QStringList{QStringLiteral(""), QStringLiteral(""),
                                                  QStringLiteral("a/b/"), QStringLiteral("a/")}));

    // Back and forward keep the filter; navigation clears it and the forward history.
    m_browser->setSearchText(QStringLiteral("report"));
    m_browser->goBack();
    QCOMPARE(m_browser->searchText(), QStringLiteral("report"));
    QCOMPARE(m_browser->prefix(), QStringLiteral("a/"));
    m_browser->navigate(QStringLiteral("c/"));
    QCOMPARE(m_browser->searchText(), QString());
    QVERIFY(m_browser->forwardStack().isEmpty());

    // Opening the shown bucket again returns to its root with no history.
    m_browser->open(m_account, bucket);
    QCOMPARE(m_browser->prefix(), QString());
    QVERIFY(!m_browser->canGoBack());
    QVERIFY(!m_browser->canGoForward());
    QTRY_VERIFY(!m_browser->isLoading());
}

void TstBrowserModel::closeKeepsHistoryAndFilter()
{
    MotoFixture moto;
    const QString bucket = TestServices::uniqueName(QStringLiteral("close"));
    moto.createBucket(bucket);
    moto.putObject(bucket, QStringLiteral("f.txt"));
    makeBrowser();
    m_browser->open(m_account, bucket);
    QTRY_VERIFY(!m_browser->isLoading());
    m_browser->navigate(QStringLiteral("x/"));
    m_browser->setSearchText(QStringLiteral("q"));
    m_browser->setSelection({QStringLiteral("x/f")});

    m_browser->close();
    QCOMPARE(m_browser->bucket(), std::nullopt);
    QCOMPARE(m_browser->account(), std::nullopt);
    QCOMPARE(m_browser->prefix(), QString());
    QVERIFY(m_browser->items().isEmpty());
    QVERIFY(m_browser->selection().isEmpty());
    QCOMPARE(m_browser->backStack(), QStringList{QStringLiteral("")});
    QCOMPARE(m_browser->searchText(), QStringLiteral("q"));
    QCOMPARE(m_browser->breadcrumbs().size(), 0);

    // A listing that was running when the browser closed never shows up.
    QTest::qWait(200);
    QVERIFY(m_browser->items().isEmpty());
    // Without a bucket a load does nothing.
    m_browser->load();
    QVERIFY(m_browser->items().isEmpty());
}

void TstBrowserModel::pagedListingPublishesAfterEachPage()
{
    MotoFixture moto;
    const QString bucket = TestServices::uniqueName(QStringLiteral("pages"));
    moto.createBucket(bucket);
    QStringList keys;
    for (int i = 0; i < 2500; ++i)
        keys.append(QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')));
    moto.putObjects(bucket, keys);
    makeBrowser();

    QList<qsizetype> published;
    connect(m_browser.get(), &BrowserModel::itemsChanged, this,
            [&] { published.append(m_browser->items().size()); });
    m_browser->open(m_account, bucket);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->isLoading(), 30000);
    QCOMPARE(published, (QList<qsizetype>{1000, 2000, 2500}));
    QCOMPARE(keysOf(m_browser->items()), keys);
}

void TstBrowserModel::newerLoadDiscardsTheOlderListing()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    FaultServer::Reply late =
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("old.txt")}, {}, false));
    late.delayMs = 400;
    server.enqueue(late);
    server.enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("sub/new.txt")}, {}, false)));
    makeBrowser();

    QStringList everShown;
    connect(m_browser.get(), &BrowserModel::itemsChanged, this,
            [&] { everShown += keysOf(m_browser->items()); });
    m_browser->open(m_account, QStringLiteral("bucket"));
    QTRY_COMPARE(server.requests().size(), 1);
    m_browser->navigate(QStringLiteral("sub/"));
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(keysOf(m_browser->items()), QStringList{QStringLiteral("sub/new.txt")});

    // Past the moment the first reply arrives, it has still not been shown.
    QTest::qWait(700);
    QCOMPARE(keysOf(m_browser->items()), QStringList{QStringLiteral("sub/new.txt")});
    QCOMPARE(everShown, QStringList{QStringLiteral("sub/new.txt")});
    QVERIFY(!m_browser->isLoading());
}

void TstBrowserModel::truncatedPageWithoutTokenEndsTheListing()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.enqueue(FaultServer::Reply::ok(
        S3Replies::listingPage({QStringLiteral("a.txt")}, {QStringLiteral("d/")}, true)));
    // Were the listing to ask again, it would go on for ever.
    server.setFallback(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("again.txt")}, {}, true)));
    makeBrowser();

    m_browser->open(m_account, QStringLiteral("bucket"));
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(keysOf(m_browser->items()),
             (QStringList{QStringLiteral("d/"), QStringLiteral("a.txt")}));
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 1);
}

void TstBrowserModel::failureOnALaterPageKeepsEarlierItems()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.enqueue(FaultServer::Reply::ok(S3Replies::listingPage(
        {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {}, true, QStringLiteral("next"))));
    server.enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("Access Denied"))));
    makeBrowser();

    m_browser->open(m_account, QStringLiteral("bucket"));
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(keysOf(m_browser->items()),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    QVERIFY(m_browser->listingError().has_value());
    QVERIFY2(m_browser->listingError()->contains(QStringLiteral("Access Denied")),
             qPrintable(*m_browser->listingError()));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests().at(1).target.contains("continuation-token=next"));

    // The next load clears the message when it starts.
    server.enqueue(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("c.txt")}, {}, false)));
    m_browser->load();
    QCOMPARE(m_browser->listingError(), std::nullopt);
    QVERIFY(m_browser->items().isEmpty());
    QTRY_VERIFY(!m_browser->isLoading());
}

void TstBrowserModel::missingSecretBecomesTheErrorMessage()
{
    makeBrowser();
    KeychainStore::deleteSecret(m_account.accessKeyID);
    // A store started after the secret went has nothing to sign with.
    m_browser.reset();
    m_accounts = std::make_unique<AccountStore>();
    m_browser = std::make_unique<BrowserModel>(m_accounts.get(), m_transfers.get(),
                                               testShellServices(nullptr, nullptr, m_sleeper));

    m_browser->open(m_account, QStringLiteral("bucket"));
    QTRY_VERIFY(!m_browser->isLoading());
    QVERIFY(m_browser->listingError().has_value());
    QVERIFY2(m_browser->listingError()->startsWith(QStringLiteral("Keychain error: ")),
             qPrintable(*m_browser->listingError()));
}

void TstBrowserModel::refreshSoonCoalescesABurst()
{
    FaultServer server;
    TestAccounts::pointS3At(server.url());
    server.setFallback(
        FaultServer::Reply::ok(S3Replies::listingPage({QStringLiteral("a.txt")}, {}, false)));
    makeBrowser();
    m_browser->open(m_account, QStringLiteral("bucket"));
    QTRY_VERIFY(!m_browser->isLoading());
    QCOMPARE(server.requests().size(), 1);

    // Three calls 0.2 s apart give one reload, 0.6 s after the last.
    m_browser->refreshSoon();
    m_sleeper->advance(200ms);
    m_browser->refreshSoon();
    m_sleeper->advance(200ms);
    m_browser->refreshSoon();
    m_sleeper->advance(599ms);
    QVERIFY(!m_browser->isLoading());
    m_sleeper->advance(1ms);
    QVERIFY(m_browser->isLoading());
    QTRY_VERIFY(!m_browser->isLoading());
    m_sleeper->advance(2000ms);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 2);

    // A reload that comes due after the bucket closed finds nothing to list.
    m_browser->refreshSoon();
    m_browser->close();
    m_sleeper->advance(600ms);
    QVERIFY(!m_browser->isLoading());
    QCOMPARE(m_sleeper->sleeping(), 0);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 2);
}

void TstBrowserModel::viewModeComesFromAndGoesToTheUserDefault()
{
    QSettings settings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox"));
    settings.setValue(QString::fromLatin1(BrowserModel::kViewModeKey), QStringLiteral("icons"));
    settings.sync();
    makeBrowser();
    QCOMPARE(m_browser->viewMode(), BrowserViewMode::Icons);

    // Spelled with a capital, the stored mode is not one.
    settings.setValue(QString::fromLatin1(BrowserModel::kViewModeKey), QStringLiteral("Icons"));
    settings.sync();
    m_browser = std::make_unique<BrowserModel>(m_accounts.get(), m_transfers.get(),
                                               testShellServices(nullptr, nullptr, m_sleeper));
    QCOMPARE(m_browser->viewMode(), BrowserViewMode::List);

    QSignalSpy changes(m_browser.get(), &BrowserModel::viewModeChanged);
    m_browser->setViewMode(BrowserViewMode::List);
    QCOMPARE(changes.size(), 0);
    settings.sync();
    QCOMPARE(settings.value(QString::fromLatin1(BrowserModel::kViewModeKey)).toString(),
             QStringLiteral("Icons"));

    m_browser->setViewMode(BrowserViewMode::Tree);
    QCOMPARE(changes.size(), 1);
    settings.sync();
    QCOMPARE(settings.value(QString::fromLatin1(BrowserModel::kViewModeKey)).toString(),
             QStringLiteral("tree"));
}

QTEST_GUILESS_MAIN(TstBrowserModel)
#include "tst_browsermodel.moc"
