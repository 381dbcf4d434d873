/*
 * Opens a bucket info sheet against a scripted local server and checks the rows it shows, the
 * object count it makes on request and the HTTP requests it sends. A test queues its replies
 * first, since opening the sheet already asks for the bucket's location, and pressing the
 * calculate button then asks for listing pages. The replies arrive through the event loop, so
 * results are polled with the QTRY macros, and the recorded requests show how far the sheet went.
 * The sheet works on the account store inside the harness, so the harness must exist before the
 * sheet and outlive it.
 */
#include "core/accounts/accountstore.h"
#include "core/s3/r2client.h"
#include "support/faultserver.h"
#include "ui/common/busyindicator.h"
#include "ui/common/formatters.h"
#include "ui/model/appmodel.h"
#include "ui/sheets/bucketinfosheet.h"
#include "ui/support/s3replies.h"
#include "ui/support/sheetharness.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <limits>

#include <memory>

// QTest keeps data columns as meta-type values, so rows_data() and QFETCH need this type known to
// that system.
Q_DECLARE_METATYPE(R2Jurisdiction)

class TstBucketInfoSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void countsEveryObjectPageByPage();
    void emptyBucketAndFailedPage();
    void closingEndsTheLocationRequestAndTheCount();
    void aTruncatedPageWithoutATokenFailsTheCount();
    void totalSizeSaturatesInsteadOfOverflowing();
    void requestsUseTheAccountAsEditedSinceTheSheetOpened();

private:
    // Needs m_rig to be set, because the sheet is built on the rig's account store. The returned
    // pointer is borrowed: m_sheet owns the sheet, and the pointer dangles after cleanup() or
    // another call.
    BucketInfoSheet *openSheet(const Account &account, const Bucket &bucket);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    // Declared after m_rig so that it is also destroyed first if both go down with the test
    // object.
    std::unique_ptr<BucketInfoSheet> m_sheet;
};

void TstBucketInfoSheet::initTestCase()
{
    // The expected texts are written out in US English: "2,500 objects" needs the comma as group
    // separator, which another system locale could replace.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_home = std::make_unique<UiTestHome>();
}

void TstBucketInfoSheet::init()
{
    m_home->clear();
}

void TstBucketInfoSheet::cleanup()
{
    // The sheet holds the account store that belongs to the rig's model, so it has to go before
    // the rig does.
    m_sheet.reset();
    m_rig.reset();
}

BucketInfoSheet *TstBucketInfoSheet::openSheet(const Account &account, const Bucket &bucket)
{
    m_sheet = std::make_unique<BucketInfoSheet>(m_rig->model()->accounts(), account, bucket);
    // open() does not block as exec() would, so the test carries on and can press keys and poll
    // while the sheet is showing.
    m_sheet->open();
    return m_sheet.get();
}

// In the reply column an empty byte array does not mean an empty body: rows() turns it into a 403.
// An empty constraint reads "auto", a named one is shown as it came, and both an unreadable body
// and a refused request end as a dash.
void TstBucketInfoSheet::rows_data()
{
    QTest::addColumn<R2Jurisdiction>("jurisdiction");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("location");
    QTest::newRow("standard, empty constraint")
        << R2Jurisdiction::Standard << true
        << QByteArray("<LocationConstraint></LocationConstraint>") << "auto";
    QTest::newRow("EU, a location")
        << R2Jurisdiction::Eu << false
        << QByteArray("<LocationConstraint>weur</LocationConstraint>") << "weur";
    QTest::newRow("FedRAMP, not XML")
        << R2Jurisdiction::Fedramp << false << QByteArray("not xml") << "\u2014";
    QTest::newRow("failed request")
        << R2Jurisdiction::Standard << false << QByteArray() << "\u2014";
}

void TstBucketInfoSheet::rows()
{
    QFETCH(R2Jurisdiction, jurisdiction);
    QFETCH(bool, dated);
    QFETCH(QByteArray, reply);
    QFETCH(QString, location);
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    // Queued before the sheet opens, because the location request goes out without any click and
    // takes the first reply in the queue.
    server.enqueue(reply.isEmpty() ? FaultServer::Reply::status(
                                         403, S3Replies::error(QStringLiteral("AccessDenied"),
                                                               QStringLiteral("no")))
                                   : FaultServer::Reply::ok(reply));
    Account account = TestAccounts::make(QStringLiteral("Work"));
    account.jurisdiction = jurisdiction;
    m_rig->store(account);
    // A fixed UTC time, and the expected text goes through the same formatter, so the check does
    // not depend on the time zone of the machine. An undated bucket must give an empty value.
    const QDateTime created(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
    const Bucket bucket{QStringLiteral("photos"),
                        dated ? std::optional<QDateTime>(created) : std::nullopt};

    BucketInfoSheet *sheet = openSheet(account, bucket);
    QCOMPARE(sheet->width(), BucketInfoSheet::kWidth);
    QCOMPARE(sheet->value(QStringLiteral("Endpoint")),
             host(jurisdiction, account.accountID) + QStringLiteral("/photos"));
    QCOMPARE(sheet->value(QStringLiteral("Created")),
             dated ? Formatters::date(created) : QString());
    // Wait for the request to be recorded before reading it: first() on an empty list is invalid.
    // The exact count also shows that opening alone starts no listing.
    QTRY_COMPARE(server.requests().size(), qsizetype(1));
    QCOMPARE(server.requests().first().target, QByteArray("/photos?location="));
    QTRY_COMPARE(sheet->value(QStringLiteral("Location")), location);
    QVERIFY(sheet->calculateButton()->isVisible());
    // The calculate button is visible at this point, so this also shows that Return closes the
    // sheet instead of starting a count.
    QTest::keyClick(sheet, Qt::Key_Return);
    QVERIFY(!sheet->isVisible());
}

// The listing has 3 + 2,497 = 2,500 objects in pages of 1,000, 1,000 and 500. Their sizes add up
// to 1000 + 0 + 2345 = 3,345 bytes, shown as "3 KB". The key "b/" looks like a folder but counts
// as an object like the others.
void TstBucketInfoSheet::countsEveryObjectPageByPage()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    server.enqueue(FaultServer::Reply::ok("<LocationConstraint/>"));
    QList<S3Object> objects{S3Object{QStringLiteral("a"), 1000, std::nullopt, {}},
                            S3Object{QStringLiteral("b/"), 0, std::nullopt, {}},
                            S3Object{QStringLiteral("c"), 2345, std::nullopt, {}}};
    // The number is padded to four digits, "empty/0000" to "empty/2496", so the keys are distinct
    // and stay in the sorted order of an S3 listing. Being empty, they raise the count and leave
    // the size alone.
    for (int i = 0; i < 2497; ++i)
        objects.append(S3Object{
            QStringLiteral("empty/%1").arg(i, 4, 10, QLatin1Char('0')), 0, std::nullopt, {}});
    server.enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage(objects.mid(0, 1000), {}, true, QStringLiteral("page2"))));
    server.enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage(objects.mid(1000, 1000), {}, true, QStringLiteral("page3"))));
    server.enqueue(FaultServer::Reply::ok(S3Replies::objectPage(objects.mid(2000), {}, false)));
    const Account account = m_rig->connect();

    BucketInfoSheet *sheet = openSheet(account, Bucket{QStringLiteral("count"), std::nullopt});
    // With the location answered, the queue holds just the three pages, so none of them can be
    // handed to the location request.
    QTRY_COMPARE(sheet->value(QStringLiteral("Location")), QStringLiteral("auto"));
    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    // Not polled: the click itself must swap the button for the indicator, before any page has
    // come back.
    QVERIFY(!sheet->calculateButton()->isVisible());
    QVERIFY(sheet->countingIndicator()->isVisible());
    QTRY_VERIFY(sheet->contentsLabel()->isVisible());
    QCOMPARE(sheet->contentsLabel()->text(), QStringLiteral("2,500 objects, 3 KB"));
    QVERIFY(!sheet->countingIndicator()->isVisible());
    QVERIFY(!sheet->calculateButton()->isVisible());
    // The whole bucket is listed, not one folder of it, and each later page is asked for with
    // the token the page before it gave.
    const QList<FaultServer::Request> requests = server.requests();
    // One location request and three pages. The loop below starts at 1 to skip the location
    // request.
    QCOMPARE(requests.size(), qsizetype(4));
    for (qsizetype i = 1; i < requests.size(); ++i) {
        QVERIFY(requests.at(i).target.startsWith("/count?"));
        QVERIFY(!requests.at(i).target.contains("delimiter"));
    }
    QVERIFY(!requests.at(1).target.contains("continuation-token"));
    QVERIFY(requests.at(2).target.contains("continuation-token=page2"));
    QVERIFY(requests.at(3).target.contains("continuation-token=page3"));
}

void TstBucketInfoSheet::emptyBucketAndFailedPage()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    // The fallback answers when nothing is queued. It serves the location request here, so the
    // pages queued later all go to the counts.
    server.setFallback(FaultServer::Reply::ok("<LocationConstraint/>"));
    const Account account = m_rig->connect();
    BucketInfoSheet *sheet = openSheet(account, Bucket{QStringLiteral("b"), std::nullopt});
    QTRY_COMPARE(sheet->value(QStringLiteral("Location")), QStringLiteral("auto"));

    // A page that fails halfway discards what was counted and offers "Calculate" again.
    server.enqueue(FaultServer::Reply::ok(
        S3Replies::listingPage({QStringLiteral("k1")}, {}, true, QStringLiteral("next"))));
    server.enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("Access Denied"))));
    // The wait below works because the click hides the button at once; if it stayed visible, the
    // wait would pass before any page was fetched.
    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->calculateButton()->isVisible());
    QVERIFY(!sheet->contentsLabel()->isVisible());
    QVERIFY(server.requests().last().target.contains("continuation-token=next"));

    // An empty bucket: zero of each, no singular.
    server.enqueue(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    // The same sheet counts again. Had the "k1" of the failed attempt been kept, the text would
    // start from one object instead of zero.
    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->contentsLabel()->isVisible());
    QCOMPARE(sheet->contentsLabel()->text(), QStringLiteral("0 objects, Zero KB"));
}

// The sheet is destroyed while both its requests are unanswered. The page is truncated and carries
// a token, so a count that was still alive would go on to ask for a third request.
void TstBucketInfoSheet::closingEndsTheLocationRequestAndTheCount()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    FaultServer::Reply slowLocation =
        FaultServer::Reply::ok("<LocationConstraint>weur</LocationConstraint>");
    slowLocation.delayMs = 300;
    server.enqueue(slowLocation);
    FaultServer::Reply slowPage = FaultServer::Reply::ok(
        S3Replies::listingPage({QStringLiteral("k1")}, {}, true, QStringLiteral("next")));
    slowPage.delayMs = 300;
    server.enqueue(slowPage);
    server.setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    const Account account = m_rig->connect();

    // A QPointer turns null when its object is deleted, which lets the test confirm that the sheet
    // is really gone before the replies are due.
    QPointer<BucketInfoSheet> sheet = openSheet(account, Bucket{QStringLiteral("b"), std::nullopt});
    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    QTRY_COMPARE(server.requests().size(), qsizetype(2));
    sheet->reject();
    m_sheet.reset();
    QVERIFY(!sheet);
    // Both replies arrive and are dropped; the count asks for no further page.
    QTest::qWait(700);
    // The wait of 700 ms outlasts both 300 ms delays, even one after the other, so a follow-up
    // request would have had time to show up here.
    QCOMPARE(server.requests().size(), qsizetype(2));
}

void TstBucketInfoSheet::aTruncatedPageWithoutATokenFailsTheCount()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    server.enqueue(FaultServer::Reply::ok("<LocationConstraint/>"));
    // Every page says there is more, and gives nothing to ask for it with: what was counted is
    // not the whole bucket, so no count is shown as if it were.
    server.setFallback(FaultServer::Reply::ok(
        "<ListBucketResult><IsTruncated>true</IsTruncated><KeyCount>1</KeyCount>"
        "<Contents><Key>k1</Key><Size>5</Size></Contents>"
        "<NextContinuationToken></NextContinuationToken></ListBucketResult>"));
    const Account account = m_rig->connect();
    BucketInfoSheet *sheet = openSheet(account, Bucket{QStringLiteral("b"), std::nullopt});
    QTRY_COMPARE(sheet->value(QStringLiteral("Location")), QStringLiteral("auto"));

    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->calculateButton()->isVisible());
    QVERIFY(!sheet->contentsLabel()->isVisible());
    QVERIFY(!sheet->countingIndicator()->isVisible());
    // One location request and one page. The fallback would repeat the same truncated page without
    // end, so a total of two shows that the count stopped instead of asking for the first page
    // again.
    QCOMPARE(server.requests().size(), qsizetype(2));
}

void TstBucketInfoSheet::totalSizeSaturatesInsteadOfOverflowing()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    server.enqueue(FaultServer::Reply::ok("<LocationConstraint/>"));
    // Two objects of this size exceed qint64, and signed overflow is undefined in C++. The total
    // must stay at the maximum, so the text shows the size of one such object while the count
    // still says two.
    const qint64 largest = std::numeric_limits<qint64>::max();
    server.enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage({S3Object{QStringLiteral("a"), largest, std::nullopt, {}},
                               S3Object{QStringLiteral("b"), largest, std::nullopt, {}}},
                              {}, false)));
    const Account account = m_rig->connect();
    BucketInfoSheet *sheet = openSheet(account, Bucket{QStringLiteral("b"), std::nullopt});
    QTRY_COMPARE(sheet->value(QStringLiteral("Location")), QStringLiteral("auto"));

    QTest::mouseClick(sheet->calculateButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->contentsLabel()->isVisible());
    QCOMPARE(sheet->contentsLabel()->text(),
             QStringLiteral("2 objects, ") + Formatters::byteCount(largest));
}

void TstBucketInfoSheet::requestsUseTheAccountAsEditedSinceTheSheetOpened()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    server.setFallback(FaultServer::Reply::ok("<LocationConstraint>weur</LocationConstraint>"));
    const Account opened = m_rig->connect();
    Account edited = opened;
    // The host is derived from the account ID, so a changed ID makes the two records
    // distinguishable by host. The record's own id stays the same, which is what lets update() and
    // readyClient() refer to one account.
    edited.accountID = QStringLiteral("edited");
    m_rig->model()->accounts()->update(edited);

    // The sheet holds the copy it was asked for with; its request must not put a client of that
    // old record where the browser finds it.
    m_sheet = std::make_unique<BucketInfoSheet>(m_rig->model()->accounts(), opened,
                                                Bucket{QStringLiteral("b"), std::nullopt});
    m_sheet->open();
    QTRY_COMPARE(m_sheet->value(QStringLiteral("Location")), QStringLiteral("weur"));
    // Read after the location has arrived, when the sheet has already made its request. A client
    // built from the old copy and kept in the store would give the old host here.
    QCOMPARE(m_rig->model()->accounts()->readyClient(opened.id)->host(), edited.host());
}

// The class with Q_OBJECT is declared in this .cpp file, so the moc output has to be included
// below it for the meta-object code to be built.
QTEST_MAIN(TstBucketInfoSheet)
#include "tst_bucketinfosheet.moc"
