/*
 * Drives a NewBucketSheet with simulated typing and clicks, and checks which names it accepts,
 * what it sends, and how success, failure and cancelling show in the sheet and the model. init()
 * builds a fresh SheetHarness before every test row, and openSheet() opens the sheet on the
 * harness's model and keeps it in m_sheet. Tests that submit first set up the FaultServer, then
 * connect an account, then open the sheet. Queued replies are used up in order and the fallback
 * answers later requests, so the first queued reply must be meant for the creating PUT.
 */
#include "support/faultserver.h"
#include "support/testservices.h"
#include "ui/common/busyindicator.h"
#include "ui/common/elidedlabel.h"
#include "ui/common/plaintext.h"
#include "ui/model/appmodel.h"
#include "ui/sheets/newbucketsheet.h"
#include "ui/support/s3replies.h"
#include "ui/support/sheetharness.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>

Q_DECLARE_METATYPE(R2LocationHint)

class TstNewBucketSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nameRule_data();
    void nameRule();
    void createsWithTheHintAndSelectsTheBucket_data();
    void createsWithTheHintAndSelectsTheBucket();
    void failureStaysInTheSheet();
    void cancelledSheetStillSelectsTheCreatedBucket();
    void longAccountNameIsCutInTheTitle();

private:
    // The returned pointer is borrowed: m_sheet owns the sheet, so the pointer dangles after
    // cleanup() or after a test resets m_sheet.
    NewBucketSheet *openSheet(const Account &account);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    std::unique_ptr<NewBucketSheet> m_sheet;
};

void TstNewBucketSheet::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

// Qt Test runs this before each data row as well as each plain test. The home is cleared before
// the harness is built, so that its model does not start with what an earlier row stored.
void TstNewBucketSheet::init()
{
    m_home->clear();
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
}

void TstNewBucketSheet::cleanup()
{
    // The sheet was given the harness's model, so it has to go before the harness.
    m_sheet.reset();
    m_rig.reset();
}

NewBucketSheet *TstNewBucketSheet::openSheet(const Account &account)
{
    m_sheet = std::make_unique<NewBucketSheet>(m_rig->model(), account);
    m_sheet->open();
    return m_sheet.get();
}

// The accepted length runs from 3 to 63, so 2 and 64 sit just outside. The two rows with a space
// show that the text is judged as typed and not trimmed: "abc" is valid, yet " abc" and "abc " are
// not.
void TstNewBucketSheet::nameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two characters") << "ab" << false;
    QTest::newRow("three characters") << "abc" << true;
    QTest::newRow("63 characters") << QString(63, u'a') << true;
    QTest::newRow("64 characters") << QString(64, u'a') << false;
    QTest::newRow("leading hyphen") << "-abc" << false;
    QTest::newRow("trailing hyphen") << "abc-" << false;
    QTest::newRow("upper case") << "Abc" << false;
    QTest::newRow("underscore") << "a_b" << false;
    QTest::newRow("dot") << "a.b" << false;
    QTest::newRow("leading space") << " abc" << false;
    QTest::newRow("trailing space") << "abc " << false;
    QTest::newRow("one hyphen") << "a-b" << true;
    QTest::newRow("two hyphens") << "a--b" << true;
    QTest::newRow("digits") << "2024" << true;
}

// The account is made but not connected, because no row here sends a request. The first check,
// before any typing, covers the empty name. Valid rows stop at the enabled button and do not
// submit.
void TstNewBucketSheet::nameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    NewBucketSheet *sheet = openSheet(TestAccounts::make(QStringLiteral("Work")));
    QVERIFY(!sheet->createButton()->isEnabled());
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), name);
    QCOMPARE(sheet->createButton()->isEnabled(), valid);
    if (!valid) {
        // Return does nothing while the name is not valid.
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        // A submit shows the busy indicator at once, as the creating test checks, so looking
        // straight after the key press is enough to notice one.
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->busyIndicator()->isVisible());
    }
}

// downPresses is the entry's position in the picker, counted from the first one. The row for
// "Western Europe" presses Down three times and expects "weur" in the request. "Automatic" has an
// empty location, which stands for a request without a body.
void TstNewBucketSheet::createsWithTheHintAndSelectsTheBucket_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("location");
    QTest::newRow("Automatic") << 0 << "Automatic"
                               << "";
    QTest::newRow("Western North America") << 1 << "Western North America"
                                           << "wnam";
    QTest::newRow("Eastern North America") << 2 << "Eastern North America"
                                           << "enam";
    QTest::newRow("Western Europe") << 3 << "Western Europe"
                                    << "weur";
    QTest::newRow("Eastern Europe") << 4 << "Eastern Europe"
                                    << "eeur";
    QTest::newRow("Asia-Pacific") << 5 << "Asia-Pacific"
                                  << "apac";
    QTest::newRow("Oceania") << 6 << "Oceania"
                             << "oc";
}

void TstNewBucketSheet::createsWithTheHintAndSelectsTheBucket()
{
    QFETCH(int, downPresses);
    QFETCH(QString, label);
    QFETCH(QString, location);
    // moto takes no location but its own region, so the request is read by a fault server.
    FaultServer &server = m_rig->server();
    const QString name = TestServices::uniqueName(QStringLiteral("created"));
    // The single queued reply goes to the PUT; the fallback then answers the bucket listing that
    // follows the creation. The order holds because connecting the account sends no request, which
    // the check on request 0 below relies on.
    server.enqueue(FaultServer::Reply::status(200));
    server.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({name})));
    const Account account = m_rig->connect(QStringLiteral("Work \u202Eevil\nline"));
    NewBucketSheet *sheet = openSheet(account);
    QCOMPARE(sheet->width(), NewBucketSheet::kWidth);
    // Control and direction characters in the name show as escapes.
    QCOMPARE(sheet->title()->text(),
             QStringLiteral("New Bucket in \u201CWork \\u202Eevil\\nline\u201D"));
    QCOMPARE(sheet->nameField()->placeholderText(), QStringLiteral("my-bucket"));
    // Six location hints and "Automatic".
    QCOMPARE(sheet->locationPicker()->count(), 7);

    sheet->locationPicker()->setFocus();
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(sheet->locationPicker(), Qt::Key_Down);
    // Checked before submitting, so a changed order of entries fails here with a readable label
    // and not later as a wrong request body.
    QCOMPARE(sheet->locationPicker()->currentText(), label);
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), name);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // The reply has not been handled yet. While the sheet waits, Create is locked against a second
    // request, but Cancel stays usable.
    QVERIFY(sheet->busyIndicator()->isVisible());
    QVERIFY(!sheet->createButton()->isEnabled());
    QVERIFY(sheet->cancelButton()->isEnabled());
    // If the sheet does not close in time, the error label's text is printed as the reason.
    QTRY_VERIFY2(!sheet->isVisible(), qPrintable(sheet->errorLabel()->text()));
    QCOMPARE(sheet->result(), int(QDialog::Accepted));

    // value(0) gives a default request when none was recorded, so the comparisons fail instead of
    // reading past the end.
    const FaultServer::Request create = server.requests().value(0);
    QCOMPARE(create.method, QByteArray("PUT"));
    QCOMPARE(create.target, QByteArray("/") + name.toUtf8());
    // "Automatic" must send no body at all, not an empty constraint. For "weur" the body holds
    // <LocationConstraint>weur</LocationConstraint>.
    QCOMPARE(create.body, location.isEmpty()
                              ? QByteArray()
                              : "<CreateBucketConfiguration "
                                "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                                "<LocationConstraint>" +
                                    location.toUtf8() +
                                    "</LocationConstraint></CreateBucketConfiguration>");
    QCOMPARE(m_rig->model()->selection(), (BucketSelection{account.id, name}));
    // The selection is set before the new listing has arrived, so the bucket can be looked for
    // only after loading has ended.
    QTRY_VERIFY(m_rig->model()->loadingBuckets().isEmpty());
    bool listed = false;
    for (const Bucket &bucket : m_rig->model()->bucketsByAccount().value(account.id))
        listed = listed || bucket.name == name;
    QVERIFY(listed);
}

void TstNewBucketSheet::failureStaysInTheSheet()
{
    FaultServer &server = m_rig->server();
    // Answers the first attempt; the retry further down gets its own reply once this one has been
    // used.
    server.enqueue(FaultServer::Reply::status(
        409, S3Replies::error(QStringLiteral("BucketAlreadyExists"),
                              QStringLiteral("The requested bucket name is not available."))));
    const Account account = m_rig->connect();
    NewBucketSheet *sheet = openSheet(account);
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("taken"));
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->errorLabel()->isVisible());
    QVERIFY2(sheet->errorLabel()->text().contains(
                 QStringLiteral("The requested bucket name is not available.")),
             qPrintable(sheet->errorLabel()->text()));
    QCOMPARE(sheet->errorLabel()->textFormat(), Qt::PlainText);
    QVERIFY(sheet->isVisible());
    QVERIFY(!sheet->busyIndicator()->isVisible());
    QVERIFY(sheet->createButton()->isEnabled());
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("taken"));
    // A refused creation must leave the model's selection empty, as it was before.
    QCOMPARE(m_rig->model()->selection(), std::nullopt);

    // A new attempt clears the old message first.
    FaultServer::Reply slow = FaultServer::Reply::ok({});
    // The delay keeps the sheet open while the label is checked. If the sheet closed at once, its
    // label would be hidden too and the check would prove nothing.
    slow.delayMs = 300;
    server.enqueue(slow);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QVERIFY(!sheet->errorLabel()->isVisible());
    QTRY_VERIFY(!sheet->isVisible());
}

void TstNewBucketSheet::cancelledSheetStillSelectsTheCreatedBucket()
{
    FaultServer &server = m_rig->server();
    FaultServer::Reply slow = FaultServer::Reply::ok({});
    // Long enough for Escape and the destruction of the sheet to come before the reply.
    slow.delayMs = 400;
    server.enqueue(slow);
    server.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("late")})));
    const Account account = m_rig->connect();
    // The QPointer turns null when the sheet is destroyed, which is how the test knows that the
    // reset below really deleted it.
    QPointer<NewBucketSheet> sheet = openSheet(account);
    sheet->nameField()->setFocus();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("late"));
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
    QVERIFY(!sheet->isVisible());
    m_sheet.reset();
    QVERIFY(!sheet);
    // The sheet is gone by the time the reply arrives, so the selection has to be made by
    // something that outlives it.
    QTRY_COMPARE(m_rig->model()->selection(),
                 (BucketSelection{account.id, QStringLiteral("late")}));
    // Until the listing is in, value(0) yields an empty bucket whose name does not match, so
    // polling it is harmless.
    QTRY_COMPARE(m_rig->model()->bucketsByAccount().value(account.id).value(0).name,
                 QStringLiteral("late"));
}

void TstNewBucketSheet::longAccountNameIsCutInTheTitle()
{
    // The text is 38 characters with its trailing space, 114 when repeated. That space is why the
    // title is expected to end in "team " followed by the closing quote.
    const QString name = QStringLiteral("Production storage for the media team ").repeated(3);
    NewBucketSheet *sheet = openSheet(TestAccounts::make(name));
    // The title is cut to the label's laid-out width, so the window must be up before the text is
    // read.
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->width(), NewBucketSheet::kWidth);
    ElidedLabel *title = sheet->title();
    const QString shown = title->text();
    QVERIFY2(shown.startsWith(QStringLiteral("New Bucket in \u201CProduction")) &&
                 shown.contains(u'\u2026') && shown.endsWith(QStringLiteral("team \u201D")),
             qPrintable(shown));
    QVERIFY2(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width(),
             qPrintable(shown));
    QVERIFY(title->geometry().right() < sheet->width());
    const QPoint at = title->rect().center();
    // The tooltip event is sent by hand, as no pointer hovers in the test. The tooltip must give
    // the whole name, not the cut title.
    QHelpEvent help(QEvent::ToolTip, at, title->mapToGlobal(at));
    QApplication::sendEvent(title, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plainToolTip(name));
}

QTEST_MAIN(TstNewBucketSheet)
#include "tst_newbucketsheet.moc"
