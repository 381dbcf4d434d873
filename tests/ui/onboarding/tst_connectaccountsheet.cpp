/*
 * Drives the connect-account sheet as a user would, with key presses, clicks and pastes, then
 * checks the widgets, the account store, the keychain and the requests that reached the servers. A
 * test first calls makeRig(), which picks what stands in for R2 and starts a Cloudflare fake, and
 * then opens the sheet with openSheet() or through a whole ContentView. The rig has to come first
 * and go last, because sheet and view are built from its model and services. Work that goes over
 * the network is awaited with the QTRY_ macros; a plain check right after a click demands that the
 * effect happened inside that click.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/cloudflareauth.h"
#include "core/accounts/keychainstore.h"
#include "support/cloudflarefake.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/outputcapture.h"
#include "support/readonlyfolder.h"
#include "support/testservices.h"
#include "ui/app/contentview.h"
#include "ui/common/helpbutton.h"
#include "ui/common/linkbutton.h"
#include "ui/common/statusline.h"
#include "ui/model/appmodel.h"
#include "ui/model/connectaccountmodel.h"
#include "ui/onboarding/cloudflareform.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/onboarding/manualform.h"
#include "ui/onboarding/steprow.h"
#include "ui/onboarding/welcomeview.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/recordingwindows.h"
#include "ui/support/s3replies.h"
#include "ui/support/sheetharness.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUuid>

#include <memory>

// QTest keeps table cells as QVariant, so the R2Jurisdiction column of
// cloudflarePathStoresTheDerivedKeys_data() and its QFETCH need the type registered. The macro has
// to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(R2Jurisdiction)

namespace {

// Both IDs are 32 lower-case hex characters, the form a normalised account field must end in.
// Tests also derive near misses from them: left(31) is one too short, an added "0" makes 33, and
// the two joined make 64 hex characters, the shape of a secret access key.
const QString kAccountA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kAccountB = QStringLiteral("fedcba9876543210fedcba9876543210");
// 40 characters of the token alphabet, as Cloudflare shows a token value.
const QString kTokenValue = QStringLiteral("Rk2_tokenValue-0123456789abcdefghijKLMNO");

// Gives 32 hex characters, since Id128 writes a UUID without braces or dashes. Tests use it as a
// token ID, which the sign-in stores as the access key ID and keychain key, so a new value per
// call keeps one test's keychain item apart from another's.
QString freshHex32()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// Every file under a folder, read whole.
QByteArray everythingUnder(const QString &folder)
{
    QByteArray all;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

} // namespace

// QTest calls the private slots by name: initTestCase() once, init() and cleanup() around each
// test function and each of its data rows, and a slot ending in _data to fill the table of the
// test it is named after. A new test needs no registration beyond its declaration here.
class TstConnectAccountSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newSheetFrameAndMethodSwitch();
    void editSheetIsPrefilled();
    void tokenHints_data();
    void tokenHints();
    void accountField_data();
    void accountField();
    void anEndpointTypedEndsAsPasted_data();
    void anEndpointTypedEndsAsPasted();
    void cloudflarePathStoresTheDerivedKeys_data();
    void cloudflarePathStoresTheDerivedKeys();
    void cloudflareFailures_data();
    void cloudflareFailures();
    void refusedKeysKeepTheVerification();
    void closingWhileConnectingStillConnects();
    void s3KeysTestAgainstSignatureCheckingServer();
    void tokenTypedAsSecretMovesToSignIn();
    void editFollowsTheStoreKeyringRules_data();
    void editFollowsTheStoreKeyringRules();
    void anAccountListThatCannotBeSavedIsSaidInTheSheet_data();
    void anAccountListThatCannotBeSavedIsSaidInTheSheet();

private:
    // The fixture keeps ownership of the returned sheet. The pointer is good until the next
    // openSheet(), a reset of m_sheet or cleanup().
    ConnectAccountSheet *openSheet(const std::optional<Account> &existing = std::nullopt);
    void typeInto(QWidget *field, const QString &text);
    void replaceText(QLineEdit *field, const QString &text);
    void pasteInto(QLineEdit *field, const QString &text);
    // The test function's rig: S3 at `target`, the sign-in at a Cloudflare fake of its own.
    void makeRig(SheetHarness::Target target = SheetHarness::Target::Moto);

    // Members are destroyed in reverse order of declaration, so the sheet goes before the view,
    // the view before the rig and the rig before the home folder. cleanup() follows the same
    // order; keep both in step when a member is added.
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    std::unique_ptr<ContentView> m_view;
    std::unique_ptr<ConnectAccountSheet> m_sheet;
};

void TstConnectAccountSheet::initTestCase()
{
    // One home serves the whole run. It is emptied before each test and data row by init(), so no
    // row starts with accounts that an earlier one saved.
    m_home = std::make_unique<UiTestHome>();
}

void TstConnectAccountSheet::init()
{
    m_home->clear();
}

void TstConnectAccountSheet::cleanup()
{
    // QTest runs this after a failed check too, so a test may return early without taking its
    // sheet down. Sheet and view hold on to the rig's model and services, hence the rig is
    // released last.
    m_sheet.reset();
    m_view.reset();
    m_rig.reset();
}

void TstConnectAccountSheet::makeRig(SheetHarness::Target target)
{
    // Replaces any earlier rig. openSheet() dereferences m_rig without a check, so each test calls
    // this before it opens anything.
    m_rig = std::make_unique<SheetHarness>(target, SheetHarness::Cloudflare::Fake);
}

ConnectAccountSheet *TstConnectAccountSheet::openSheet(const std::optional<Account> &existing)
{
    // Without an existing account the sheet is the one for a new connection; with one it is the
    // edit sheet. open() returns at once, unlike exec(), which would block here and leave the test
    // unable to press anything.
    m_sheet = std::make_unique<ConnectAccountSheet>(m_rig->model(), m_rig->services(), existing);
    m_sheet->open();
    return m_sheet.get();
}

void TstConnectAccountSheet::typeInto(QWidget *field, const QString &text)
{
    // Sends one press and release per character straight to the widget, so the field sees each
    // intermediate value. Text already there is kept, and an empty string sends nothing, which the
    // "empty" rows rely on.
    field->setFocus();
    QTest::keyClicks(field, text);
}

void TstConnectAccountSheet::replaceText(QLineEdit *field, const QString &text)
{
    field->setFocus();
    // The first key overwrites the selection. With an empty text no key would be sent and the old
    // value would stay, so callers pass a non-empty text or skip the call.
    field->selectAll();
    QTest::keyClicks(field, text);
}

void TstConnectAccountSheet::pasteInto(QLineEdit *field, const QString &text)
{
    // This is the application's real clipboard, which the field's own paste shortcut reads. The
    // sheet's Paste button is fed through the rig's clipboard() instead. A paste reaches the field
    // as one insertion, so the sheet can treat it differently from typing.
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// One sheet is carried through the whole sequence, so later checks build on earlier steps: the
// recorded help topics grow from one to three, and the typed token has to survive two method
// changes.
void TstConnectAccountSheet::newSheetFrameAndMethodSwitch()
{
    makeRig();
    ConnectAccountSheet *sheet = openSheet();
    QCOMPARE(sheet->width(), ConnectAccountSheet::kWidth);
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QCOMPARE(sheet->title()->text(), QStringLiteral("Connect R2 Account"));
    QVERIFY(sheet->subtitle()->isVisible());
    QCOMPARE(
        sheet->subtitle()->text(),
        QStringLiteral("Takes about a minute. You'll need access to your Cloudflare dashboard."));
    QVERIFY(sheet->methodPicker()->isVisible());
    QVERIFY(sheet->cloudflareMethod()->isChecked());
    QVERIFY(sheet->cloudflareForm()->isVisible());
    QVERIFY(!sheet->manualForm()->isVisible());
    QVERIFY(!sheet->testButton()->isVisible());
    QVERIFY(sheet->cancelButton()->isVisible());
    QVERIFY(sheet->connectButton()->isVisible());
    QVERIFY(!sheet->connectButton()->isEnabled());
    QVERIFY(!sheet->saveButton()->isVisible());
    QCOMPARE(sheet->helpButton()->toolTip(),
             QStringLiteral("Help: ") + title(HelpTopic::GettingStarted));
    QTest::mouseClick(sheet->helpButton(), Qt::LeftButton);
    QCOMPARE(m_rig->windows().helpTopics, QList<HelpTopic>{HelpTopic::GettingStarted});
    QCOMPARE(m_rig->windows().opened, QStringList{QStringLiteral("help")});

    // The dashboard and the two help links.
    CloudflareForm *form = sheet->cloudflareForm();
    // No token has been typed yet, so the press on the dashboard button alone must mark the first
    // step done.
    QVERIFY(!form->step(1)->isDone());
    QTest::mouseClick(form->dashboardButton(), Qt::LeftButton);
    QCOMPARE(m_rig->urls().opened, QList<QUrl>{CloudflareAuth::r2TokenPageURL()});
    QVERIFY(form->step(1)->isDone());
    QTest::mouseClick(form->guideLink(), Qt::LeftButton);
    QTest::mouseClick(form->whereLink(), Qt::LeftButton);
    QCOMPARE(m_rig->windows().helpTopics,
             QList<HelpTopic>(
                 {HelpTopic::GettingStarted, HelpTopic::CreatingToken, HelpTopic::AccountID}));

    // An account token without its account ID: a message that a method change clears.
    m_rig->cloudflare().addToken({kTokenValue, freshHex32(), QStringLiteral("active"), kAccountA});
    // The fake knows this token as belonging to kAccountA, but the account field is left empty.
    // The token is thus tried as a user token and refused, which produces the message needed
    // further down.
    typeInto(form->tokenField(), kTokenValue);
    QVERIFY(sheet->connectButton()->isEnabled());
    QTest::keyClick(form->tokenField(), Qt::Key_Return);
    // These checks follow the key press without any wait. The sheet therefore has to enter its
    // connecting state inside the key handler, before the event loop delivers an answer; Connect
    // is then blocked while Cancel stays usable.
    QVERIFY(!sheet->connectButton()->isEnabled());
    QVERIFY(sheet->cancelButton()->isEnabled());
    QVERIFY(sheet->progressText()->isVisible());
    QCOMPARE(sheet->progressText()->text(), QStringLiteral("Checking token\u2026"));
    QTRY_VERIFY(!sheet->state()->isConnecting());
    QVERIFY(sheet->errorLine()->isVisible());
    QVERIFY(sheet->errorLine()->text().startsWith(
        QStringLiteral("Cloudflare didn't accept this as a user token.")));

    QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
    QVERIFY(!sheet->errorLine()->isVisible());
    QVERIFY(sheet->manualForm()->isVisible());
    QVERIFY(!sheet->cloudflareForm()->isVisible());
    QVERIFY(sheet->testButton()->isVisible());
    QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Add Account"));
    QVERIFY(sheet->saveButton()->isVisible());
    QVERIFY(!sheet->connectButton()->isVisible());
    QCOMPARE(sheet->helpButton()->topic(), HelpTopic::S3Keys);
    QCOMPARE(sheet->helpButton()->toolTip(), QStringLiteral("Help: Connecting with S3 Keys"));
    // The account ID is one value in both forms.
    typeInto(sheet->manualForm()->accountField(), kAccountB);
    QTest::mouseClick(sheet->cloudflareMethod(), Qt::LeftButton);
    // Changing the method back and forth keeps the token, while the account ID typed in the other
    // form shows up here.
    QCOMPARE(form->tokenField()->text(), kTokenValue);
    QCOMPARE(form->accountField()->text(), kAccountB);

    // Escape closes the sheet and empties the token field.
    QTest::keyClick(form->tokenField(), Qt::Key_Escape);
    QVERIFY(!sheet->isVisible());
    // The fixture still owns the closed sheet, so its widgets and state can be read. Field and
    // state are both checked, since clearing just one of them would leave the token behind in the
    // other.
    QCOMPARE(sheet->result(), int(QDialog::Rejected));
    QVERIFY(form->tokenField()->text().isEmpty());
    QVERIFY(sheet->state()->apiToken().isEmpty());
}

// The account is never added to the store, so the values in the form can come only from the object
// handed to openSheet().
void TstConnectAccountSheet::editSheetIsPrefilled()
{
    makeRig();
    const Account account(QStringLiteral("Work"), kAccountA, QStringLiteral("AKIDEDIT"),
                          R2Jurisdiction::Eu);
    ConnectAccountSheet *sheet = openSheet(account);
    QCOMPARE(sheet->title()->text(), QStringLiteral("Edit Account"));
    QVERIFY(!sheet->subtitle()->isVisible());
    QVERIFY(!sheet->methodPicker()->isVisible());
    QVERIFY(sheet->manualForm()->isVisible());
    ManualForm *form = sheet->manualForm();
    QCOMPARE(form->nameField()->text(), QStringLiteral("Work"));
    QCOMPARE(form->accountField()->text(), kAccountA);
    QCOMPARE(form->accessKeyField()->text(), QStringLiteral("AKIDEDIT"));
    QCOMPARE(form->jurisdictionPicker()->currentText(), QStringLiteral("European Union"));
    // An edit starts with no secret in the field; the placeholder says that the stored one stays.
    // Save must be enabled all the same, or renaming an account would require typing its secret
    // again.
    QVERIFY(form->secretField()->text().isEmpty());
    QCOMPARE(form->secretField()->echoMode(), QLineEdit::Password);
    QCOMPARE(form->secretField()->placeholderText(),
             QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022 (unchanged)"));
    QCOMPARE(sheet->saveButton()->text(), QStringLiteral("Save"));
    QVERIFY(sheet->saveButton()->isEnabled());
    QVERIFY(sheet->testButton()->isVisible());
    QCOMPARE(sheet->helpButton()->topic(), HelpTopic::S3Keys);
    // An edit never warns about a token-like secret.
    typeInto(form->secretField(), kTokenValue);
    QVERIFY(!form->tokenWarning()->isVisible());
}

// Expected hints keep their ** marks, because the test compares them with the hint's source text
// and not with what the label draws. The sorting goes by shape: 32 hex characters read as an ID,
// 64 as a secret access key, and 20 plain letters as neither of these nor a token.
void TstConnectAccountSheet::tokenHints_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("tokenStepDone");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("It's the first value on the page after you create "
                                             "the token. Cairnbox derives S3 keys from it "
                                             "locally and doesn't keep the token itself.")
                           << false;
    QTest::newRow("token") << kTokenValue
                           << QStringLiteral("Looks like a token. It will be checked when you "
                                             "click Connect.")
                           << true;
    QTest::newRow("32 hex") << kAccountA
                            << QStringLiteral("That's 32 hex characters \u2014 probably the "
                                              "**Access Key ID** (or your Account ID). Paste the "
                                              "**Token value** instead.")
                            << false;
    QTest::newRow("64 hex") << kAccountA + kAccountB
                            << QStringLiteral("That looks like a **Secret Access Key**. Paste "
                                              "the **Token value**, or switch to the S3 Keys tab "
                                              "to use the key pair.")
                            << false;
    QTest::newRow("20 letters") << QStringLiteral("abcdefghijklmnopqrst")
                                << QStringLiteral("That doesn't look like a Cloudflare API token.")
                                << false;
    // A lone space gets the same hint as an empty field, so blanks don't count as a token. It
    // differs from the "empty" row in the first step, which any typed character completes.
    QTest::newRow("a space") << QStringLiteral(" ")
                             << QStringLiteral("It's the first value on the page after you "
                                               "create the token. Cairnbox derives S3 keys from "
                                               "it locally and doesn't keep the token itself.")
                             << false;
}

void TstConnectAccountSheet::tokenHints()
{
    QFETCH(QString, typed);
    QFETCH(QString, hint);
    QFETCH(bool, tokenStepDone);
    makeRig();
    ConnectAccountSheet *sheet = openSheet();
    CloudflareForm *form = sheet->cloudflareForm();
    QCOMPARE(form->tokenField()->echoMode(), QLineEdit::Password);
    typeInto(form->tokenField(), typed);
    // text() gives the hint with its markup, while label() is the widget that shows it. That is
    // why this line expects the ** marks and the last check of the test forbids them.
    QCOMPARE(form->tokenHint()->text(), hint);
    QCOMPARE(form->step(2)->isDone(), tokenStepDone);
    // Any character, a space too, marks the first step done.
    QCOMPARE(form->step(1)->isDone(), !typed.isEmpty());
    // Markup in the hint is shown, never printed.
    QVERIFY(!form->tokenHint()->label()->text().contains(QStringLiteral("**")));
}

// A row gives the input, how it gets in and the jurisdiction chosen beforehand; the remaining
// columns are the expected outcome. QTest turns a plain string literal into a QString, so
// "Default" fits a QString column.
void TstConnectAccountSheet::accountField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("startJurisdiction");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("jurisdiction");
    QTest::addColumn<bool>("optionsOpen");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("canConnect");
    QTest::newRow("upper case") << kAccountA.toUpper() << false << "Default" << kAccountA
                                << "Default" << false << false << true;
    // Two blanks, 32 hex characters and one blank make 35 characters; the paste must leave just
    // the 32.
    QTest::newRow("spaces") << QStringLiteral("  ") + kAccountA + QStringLiteral(" ") << true
                            << "Default" << kAccountA << "Default" << false << false << true;
    // One paste fills two values: the first host label is the account ID, and ".eu." selects
    // European Union. The path "/photos/a" is dropped, and Options opens so that the changed
    // jurisdiction can be seen.
    QTest::newRow("EU endpoint") << QStringLiteral("https://") + kAccountA +
                                        QStringLiteral(".eu.r2.cloudflarestorage.com/photos/a")
                                 << true << "Default" << kAccountA << "European Union" << true
                                 << false << true;
    // An endpoint without a jurisdiction label counts as a choice too: it sets European Union back
    // to Default. Options stays closed in this case.
    QTest::newRow("default endpoint while EU")
        << QStringLiteral("https://") + kAccountA + QStringLiteral(".r2.cloudflarestorage.com")
        << true << "European Union" << kAccountA << "Default" << false << false << true;
    // A value that isn't a valid ID stays exactly as typed, with a warning and Connect blocked.
    // This row is one character short, the next one too long, and the one after has the right
    // length but a letter outside a to f.
    QTest::newRow("31 hex") << kAccountA.left(31) << false << "Default" << kAccountA.left(31)
                            << "Default" << false << true << false;
    QTest::newRow("33 hex") << kAccountA + QStringLiteral("0") << false << "Default"
                            << kAccountA + QStringLiteral("0") << "Default" << false << true
                            << false;
    QTest::newRow("letter g") << kAccountA.left(31) + QStringLiteral("g") << false << "Default"
                              << kAccountA.left(31) + QStringLiteral("g") << "Default" << false
                              << true << false;
    // The account ID is optional, because a user token works without it. An empty field therefore
    // shows no warning and leaves Connect enabled, though its step isn't marked done.
    QTest::newRow("empty") << QString() << false << "Default" << QString() << "Default" << false
                           << false << true;
}

void TstConnectAccountSheet::accountField()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, startJurisdiction);
    QFETCH(QString, field);
    QFETCH(QString, jurisdiction);
    QFETCH(bool, optionsOpen);
    QFETCH(bool, warning);
    QFETCH(bool, canConnect);
    makeRig();
    ConnectAccountSheet *sheet = openSheet();
    // Focus moves, and editing finishes, only in the active window.
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    CloudflareForm *form = sheet->cloudflareForm();
    typeInto(form->tokenField(), kTokenValue);
    if (startJurisdiction != QStringLiteral("Default")) {
        // Chosen by hand in Options, which is then closed again.
        QTest::mouseClick(form->optionsToggle(), Qt::LeftButton);
        form->jurisdictionPicker()->setFocus();
        // One Down press moves the picker by one entry, from Default to European Union. A row that
        // starts with a jurisdiction further down the list would need more presses; the comparison
        // below would catch it.
        QTest::keyClick(form->jurisdictionPicker(), Qt::Key_Down);
        QCOMPARE(form->jurisdictionPicker()->currentText(), startJurisdiction);
        QTest::mouseClick(form->optionsToggle(), Qt::LeftButton);
        QVERIFY(!form->options()->isVisible());
    }
    // A paste is normalised at once, so the results can be read without moving the focus. A typed
    // value is left alone until editing ends, or the text would change under the user's fingers.
    if (pasted) {
        pasteInto(form->accountField(), typed);
    } else {
        typeInto(form->accountField(), typed);
        // A typed value is normalised once editing finishes: the focus moves on.
        QVERIFY(form->accountField()->hasFocus());
        // Leaving the field with Tab is what ends the editing. The focus checks on both sides make
        // sure that it really happened, so that a wrong value below points to the normalising and
        // not to a Tab that went nowhere.
        QTest::keyClick(form->accountField(), Qt::Key_Tab);
        QVERIFY(!form->accountField()->hasFocus());
    }
    QCOMPARE(form->accountField()->text(), field);
    QCOMPARE(form->jurisdictionPicker()->currentText(), jurisdiction);
    QCOMPARE(form->options()->isVisible(), optionsOpen);
    QCOMPARE(form->accountWarning()->isVisible(), warning);
    // Hint and warning take turns: exactly one of them is visible in each row.
    QCOMPARE(form->accountHint()->isVisible(), !warning);
    QCOMPARE(sheet->connectButton()->isEnabled(), canConnect);
    // All rows with a valid ID end in kAccountA, so this comparison serves as the expected value.
    // It is false for the near misses and for the empty field.
    QCOMPARE(form->step(3)->isDone(), field == kAccountA);
    if (warning) {
        QCOMPARE(
            form->accountWarning()->text(),
            QStringLiteral("An Account ID is exactly 32 hex characters (0\u20139, a\u2013f)."));
    }
    // The suggested name follows the jurisdiction. Only the "EU endpoint" row opens Options, so
    // this is checked in that row alone.
    if (optionsOpen)
        QCOMPARE(form->nameField()->placeholderText(), QStringLiteral("Cloudflare R2 (EU)"));
}

// The same endpoint goes through both forms and each way of entering it, and must end as kAccountA
// with the EU jurisdiction. Button rows exist just for the S3 keys, since the test presses the
// Save button, which the sign-in doesn't show.
void TstConnectAccountSheet::anEndpointTypedEndsAsPasted_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("pasted");
    // How a typed value's editing ends: Tab moves the focus, or the sheet's button is pressed.
    QTest::addColumn<bool>("byButton");
    QTest::newRow("sign-in, pasted") << false << true << false;
    QTest::newRow("sign-in, typed, focus leaves") << false << false << false;
    QTest::newRow("S3 keys, pasted") << true << true << true;
    QTest::newRow("S3 keys, typed, focus leaves") << true << false << false;
    QTest::newRow("S3 keys, typed, Add Account") << true << false << true;
}

void TstConnectAccountSheet::anEndpointTypedEndsAsPasted()
{
    QFETCH(bool, manual);
    QFETCH(bool, pasted);
    QFETCH(bool, byButton);
    makeRig();
    const QString endpoint = QStringLiteral("https://") + kAccountA +
                             QStringLiteral(".eu.r2.cloudflarestorage.com/bucket");
    const QString keyID = TestServices::uniqueName(QStringLiteral("AKID"));
    // The guard runs however the function is left, also when a failed check returns early, so no
    // test secret stays in the keychain. Rows that don't press the button get here without having
    // stored an item.
    const auto forget = qScopeGuard([&] { KeychainStore::deleteSecret(keyID); });
    ConnectAccountSheet *sheet = openSheet();
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    // Starts as the sign-in form's field and is pointed at the other form's field when the row
    // says so, which lets the steps below serve both.
    QLineEdit *field = sheet->cloudflareForm()->accountField();
    if (manual) {
        QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
        ManualForm *form = sheet->manualForm();
        typeInto(form->nameField(), QStringLiteral("Typed"));
        typeInto(form->accessKeyField(), keyID);
        typeInto(form->secretField(), QStringLiteral("secret"));
        field = form->accountField();
    }
    if (pasted) {
        pasteInto(field, endpoint);
    } else {
        // Every keystroke on its own, as a user types.
        typeInto(field, endpoint);
        if (!byButton) {
            QVERIFY(field->hasFocus());
            QTest::keyClick(field, Qt::Key_Tab);
            QVERIFY(!field->hasFocus());
        }
    }
    // In the row that types and then saves, no Tab comes first, so the press itself has to turn
    // the raw endpoint into an account ID. The model is read right after the click, which means
    // that saving S3 keys must finish within it. The checks after this branch are for a sheet that
    // is still open, hence the return.
    if (byButton) {
        QVERIFY(sheet->saveButton()->isEnabled());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QCOMPARE(m_rig->model()->accounts()->accounts().size(), 1);
        const Account saved = m_rig->model()->accounts()->accounts().first();
        QCOMPARE(saved.accountID, kAccountA);
        QCOMPARE(saved.jurisdiction, R2Jurisdiction::Eu);
        return;
    }
    QCOMPARE(field->text(), kAccountA);
    QCOMPARE(sheet->state()->accountID(), kAccountA);
    QCOMPARE(sheet->state()->jurisdiction(), R2Jurisdiction::Eu);
}

void TstConnectAccountSheet::cloudflarePathStoresTheDerivedKeys_data()
{
    // The token's own account: "" for a user token, "self" for an account token that names the
    // token's ID, otherwise the account ID it belongs to. "{id}" in the field is the token's ID.
    QTest::addColumn<QString>("tokenAccount");
    // "visible" lists the accounts the fake reports for the token, "pickerFirst" tells whether the
    // sheet must stop and ask, and "choose" is the number of Down presses in the picker, counted
    // from its first entry.
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("pickerFirst");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("storedAccount");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<R2Jurisdiction>("storedJurisdiction");
    const QStringList one{kAccountA};
    const QStringList two{kAccountA, kAccountB};
    QTest::newRow("user token, one account")
        << QString() << one << QString() << false << 0 << kAccountA << "Account A"
        << R2Jurisdiction::Standard;
    QTest::newRow("user token, two accounts: picked")
        << QString() << two << QString() << true << 1 << kAccountB << "Account B"
        << R2Jurisdiction::Standard;
    // Two accounts are visible, yet no picker is expected: the endpoint already names the account.
    // It also carries ".eu.", so the account is stored with the EU jurisdiction.
    QTest::newRow("account token, pasted endpoint")
        << kAccountB << two
        << QStringLiteral("https://") + kAccountB + QStringLiteral(".eu.r2.cloudflarestorage.com/x")
        << false << 0 << kAccountB << "Account B" << R2Jurisdiction::Eu;
    // Here the token's own ID stands in the account field, an easy mix-up since both are 32 hex
    // characters. With one visible account the sheet can settle on that one; with two, as in the
    // next row, it has to ask.
    QTest::newRow("token ID as account, one account")
        << "self" << one << "{id}" << false << 0 << kAccountA << "Account A"
        << R2Jurisdiction::Standard;
    QTest::newRow("token ID as account, two accounts: picked")
        << "self" << two << "{id}" << true << 1 << kAccountB << "Account B"
        << R2Jurisdiction::Standard;
}

void TstConnectAccountSheet::cloudflarePathStoresTheDerivedKeys()
{
    QFETCH(QString, tokenAccount);
    QFETCH(QStringList, visible);
    QFETCH(QString, field);
    QFETCH(bool, pickerFirst);
    QFETCH(int, choose);
    QFETCH(QString, storedAccount);
    QFETCH(QString, storedName);
    QFETCH(R2Jurisdiction, storedJurisdiction);
    makeRig();
    // A bucket for the new account to list and select.
    m_rig->moto().createBucket(TestServices::uniqueName(QStringLiteral("connect")));

    const QString tokenID = freshHex32();
    CloudflareFake::Token token{kTokenValue, tokenID, QStringLiteral("active"), std::nullopt};
    // "self" is tested before the general case, or the word itself would be used as an account ID.
    // With an empty cell accountID stays nullopt, which makes it a user token.
    if (tokenAccount == QStringLiteral("self"))
        token.accountID = tokenID;
    else if (!tokenAccount.isEmpty())
        token.accountID = tokenAccount;
    m_rig->cloudflare().addToken(token);
    QList<CloudflareFake::Account> accounts;
    for (const QString &id : visible) {
        accounts.append(
            {id, id == kAccountA ? QStringLiteral("Account A") : QStringLiteral("Account B")});
    }
    m_rig->cloudflare().setAccounts(accounts);

    // Capturing starts before the view exists, so that whatever is logged during the whole sign-in
    // is included. The marker line is looked for later: without it, a capture that recorded
    // nothing would pass the checks that the token is absent.
    OutputCapture capture;
    qWarning("capturing");
    // Uses the whole window instead of openSheet(), because the sidebar's selection is checked at
    // the end. Return on the welcome view opens the sheet, which the test then fetches from the
    // view; m_sheet stays empty.
    m_view = std::make_unique<ContentView>(m_rig->model(), m_rig->services());
    m_view->resize(1000, 640);
    m_view->show();
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    auto *welcome = qobject_cast<WelcomeView *>(m_view->detail());
    QVERIFY(welcome);
    QTest::keyClick(welcome, Qt::Key_Return);
    auto *sheet = qobject_cast<ConnectAccountSheet *>(m_view->sheet());
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    CloudflareForm *form = sheet->cloudflareForm();

    // Pasted with blanks around it and a newline.
    m_rig->clipboard().setText(QStringLiteral("  ") + kTokenValue + QStringLiteral(" \n"));
    // The button takes its text from the rig's clipboard and must trim it. The field has to equal
    // the bare token, without the blanks and the newline around it.
    QTest::mouseClick(form->pasteButton(), Qt::LeftButton);
    QCOMPARE(form->tokenField()->text(), kTokenValue);
    // Only the endpoint is pasted. Other values are typed after "{id}" has been replaced by this
    // run's token ID, and an empty cell types nothing.
    if (field.startsWith(QStringLiteral("https://")))
        pasteInto(form->accountField(), field);
    else
        typeInto(form->accountField(), QString(field).replace(QStringLiteral("{id}"), tokenID));

    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    // With two possible accounts the first press verifies the token, empties the account field,
    // offers the picker and stores nothing yet. Choosing an entry and pressing Return finishes the
    // job.
    if (pickerFirst) {
        QTRY_VERIFY(!sheet->state()->isConnecting());
        QVERIFY(!sheet->errorLine()->isVisible());
        QVERIFY(form->accountPickerRow()->isVisible());
        QVERIFY(form->accountField()->text().isEmpty());
        QCOMPARE(form->accountPicker()->count(), 2);
        QCOMPARE(form->accountPicker()->currentText(), QStringLiteral("Account A"));
        QCOMPARE(form->tokenHint()->text(), QStringLiteral("Token verified with Cloudflare"));
        QVERIFY(m_rig->model()->accounts()->accounts().isEmpty());
        form->accountPicker()->setFocus();
        // With choose = 1 a single Down press moves from "Account A" to "Account B", the account
        // the row expects to be stored.
        for (int i = 0; i < choose; ++i)
            QTest::keyClick(form->accountPicker(), Qt::Key_Down);
        // Taken after the verification and before the second press, so an equal count at the end
        // shows that the token wasn't checked a second time.
        const qsizetype asked = m_rig->cloudflare().requests().size();
        QTest::keyClick(form->accountPicker(), Qt::Key_Return);
        QTRY_VERIFY(!m_view->sheet());
        // The second press went straight to the test.
        QCOMPARE(m_rig->cloudflare().requests().size(), asked);
    } else {
        QTRY_VERIFY(!m_view->sheet());
    }

    QCOMPARE(m_rig->model()->accounts()->accounts().size(), 1);
    const Account stored = m_rig->model()->accounts()->accounts().first();
    QCOMPARE(stored.accountID, storedAccount);
    QCOMPARE(stored.accessKeyID, tokenID);
    QCOMPARE(stored.name, storedName);
    QCOMPARE(stored.jurisdiction, storedJurisdiction);
    // The keychain item is keyed by the token's ID and holds the secret derived from the token
    // value, not the token itself.
    QCOMPARE(KeychainStore::loadSecret(tokenID), CloudflareAuth::s3SecretAccessKey(kTokenValue));

    // The first bucket is selected, in the sidebar too.
    QTRY_VERIFY(m_rig->model()->selection().has_value());
    // The expected bucket is read from the model, not assumed to be the one created above, so the
    // check holds whatever else the server lists.
    const QList<Bucket> buckets = m_rig->model()->bucketsByAccount().value(stored.id);
    QVERIFY(!buckets.isEmpty());
    QCOMPARE(*m_rig->model()->selection(), (BucketSelection{stored.id, buckets.first().name}));
    // A function and not a stored list, because QTRY_COMPARE evaluates it again on each try and
    // has to see the sidebar's current selection.
    const auto selected = [this] {
        return m_view->sidebar()->list()->selectionModel()->selectedIndexes();
    };
    QTRY_COMPARE(selected().size(), qsizetype(1));
    QCOMPARE(selected().first().data().toString(), buckets.first().name);

    // The token and its secret are nowhere: no log line, no file.
    const QByteArray logged = capture.finish();
    QVERIFY(logged.contains("capturing"));
    const QByteArray secret = CloudflareAuth::s3SecretAccessKey(kTokenValue).toUtf8();
    QVERIFY(!logged.contains(kTokenValue.toUtf8()));
    QVERIFY(!logged.contains(secret));
    const QByteArray files = everythingUnder(qEnvironmentVariable("XDG_DATA_HOME")) +
                             everythingUnder(qEnvironmentVariable("XDG_CONFIG_HOME"));
    // The token ID belongs in the saved account, so finding it proves that the search really read
    // the account list. Only then does it mean something that the token and the secret aren't
    // found.
    QVERIFY(files.contains(tokenID.toUtf8()));
    QVERIFY(!files.contains(kTokenValue.toUtf8()));
    QVERIFY(!files.contains(secret));
}

// Messages are compared by their beginning, so a row can leave out a tail it can't foresee, such
// as the network error after "Couldn't reach Cloudflare: ".
void TstConnectAccountSheet::cloudflareFailures_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("typeAccount");
    QTest::addColumn<QString>("cloudflare"); // "fake" or "down"
    QTest::addColumn<QString>("message");
    QTest::newRow("account token, no account ID")
        << "active" << false << "fake"
        << QStringLiteral("Cloudflare didn't accept this as a user token. Tokens created on the "
                          "R2 page are account tokens \u2014 enter your Account ID in step 3 and "
                          "click Connect again.");
    QTest::newRow("inactive token")
        << "disabled" << true << "fake"
        << QStringLiteral("Cloudflare rejected this token (Token status is \u201Cdisabled\u201D.). "
                          "Check that you copied the Token value and that the Account ID is "
                          "right.");
    // This row and the next differ only in the account ID. With an ID the failed connection is
    // named; without one the sheet asks for the ID, even though the fake is down in both.
    QTest::newRow("Cloudflare unreachable")
        << "active" << true << "down" << QStringLiteral("Couldn't reach Cloudflare: ");
    QTest::newRow("Cloudflare unreachable, no account ID")
        << "active" << false << "down"
        << QStringLiteral("Cloudflare didn't accept this as a user token. Tokens created on the "
                          "R2 page are account tokens \u2014 enter your Account ID in step 3 and "
                          "click Connect again.");
}

void TstConnectAccountSheet::cloudflareFailures()
{
    QFETCH(QString, status);
    QFETCH(bool, typeAccount);
    QFETCH(QString, cloudflare);
    QFETCH(QString, message);
    makeRig();
    m_rig->cloudflare().addToken({kTokenValue, freshHex32(), status, kAccountA});
    if (cloudflare == QStringLiteral("down"))
        m_rig->stopCloudflare();
    ConnectAccountSheet *sheet = openSheet();
    CloudflareForm *form = sheet->cloudflareForm();
    typeInto(form->tokenField(), kTokenValue);
    if (typeAccount)
        typeInto(form->accountField(), kAccountA);
    QTest::keyClick(form->tokenField(), Qt::Key_Return);
    QTRY_VERIFY(!sheet->state()->isConnecting());
    QVERIFY2(sheet->errorLine()->text().startsWith(message),
             qPrintable(sheet->errorLine()->text()));
    QVERIFY(sheet->isVisible());
    // The message may quote what the server said, but never the token, as its text can be selected
    // and copied elsewhere.
    QVERIFY(!sheet->errorLine()->text().contains(kTokenValue));
    // The text can be selected and copied.
    QVERIFY(sheet->errorLine()->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // An edit of the token clears the message.
    typeInto(form->tokenField(), QStringLiteral("x"));
    QVERIFY(!sheet->errorLine()->isVisible());
    QVERIFY(m_rig->model()->accounts()->accounts().isEmpty());
}

// The token check and the R2 check fail separately. Cloudflare accepts the token, R2 refuses the
// derived keys once, and the sheet has to remember the verification so that a second press repeats
// just the R2 part.
void TstConnectAccountSheet::refusedKeysKeepTheVerification()
{
    makeRig(SheetHarness::Target::FaultServer);
    FaultServer &r2 = m_rig->server();
    // The queued refusal answers the first request to R2; after that the fallback answers each one
    // with a bucket list. The first press thus fails and the second succeeds with the same input.
    r2.enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("Access Denied"))));
    r2.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("b")})));
    const QString tokenID = freshHex32();
    m_rig->cloudflare().addToken({kTokenValue, tokenID, QStringLiteral("active"), kAccountA});
    ConnectAccountSheet *sheet = openSheet();
    CloudflareForm *form = sheet->cloudflareForm();
    typeInto(form->tokenField(), kTokenValue);
    typeInto(form->accountField(), kAccountA);
    QTest::keyClick(form->accountField(), Qt::Key_Return);
    QTRY_VERIFY(!sheet->state()->isConnecting());
    QVERIFY2(sheet->errorLine()->text().startsWith(
                 QStringLiteral("The token is valid, but R2 refused access: ")),
             qPrintable(sheet->errorLine()->text()));
    QVERIFY(sheet->errorLine()->text().endsWith(
        QStringLiteral(" Make sure R2 is activated on this account and the token applies to all "
                       "buckets.")));
    QCOMPARE(form->tokenHint()->text(), QStringLiteral("Token verified with Cloudflare"));
    QVERIFY(m_rig->model()->accounts()->accounts().isEmpty());

    // The second press skips Cloudflare and goes straight to the test.
    const qsizetype asked = m_rig->cloudflare().requests().size();
    QTest::keyClick(form->accountField(), Qt::Key_Return);
    QTRY_VERIFY(!sheet->isVisible());
    QCOMPARE(m_rig->cloudflare().requests().size(), asked);
    QCOMPARE(m_rig->model()->accounts()->accounts().size(), 1);
    // This test gives the fake no list of accounts, so there is no account name to take over and
    // the default name is stored.
    QCOMPARE(m_rig->model()->accounts()->accounts().first().name, QStringLiteral("Cloudflare R2"));
}

void TstConnectAccountSheet::closingWhileConnectingStillConnects()
{
    // R2 answers the key test late; the sheet is cancelled meanwhile.
    makeRig(SheetHarness::Target::FaultServer);
    FaultServer &r2 = m_rig->server();
    FaultServer::Reply slow =
        FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("late")}));
    // The delay keeps the key test in flight long enough for the test to see the progress text and
    // cancel. The fallback then answers later requests without delay.
    slow.delayMs = 400;
    r2.enqueue(slow);
    r2.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("late")})));
    const QString tokenID = freshHex32();
    m_rig->cloudflare().addToken({kTokenValue, tokenID, QStringLiteral("active"), kAccountA});

    // The QPointer becomes null when m_sheet is reset below, while a raw pointer would dangle.
    // "form" is a raw pointer into the sheet, so its last use comes before that reset.
    QPointer<ConnectAccountSheet> sheet = openSheet();
    CloudflareForm *form = sheet->cloudflareForm();
    typeInto(form->tokenField(), kTokenValue);
    typeInto(form->accountField(), kAccountA);
    QTest::mouseClick(sheet->connectButton(), Qt::LeftButton);
    // Waiting for this text makes sure that the Cloudflare part is over and the delayed R2 request
    // is running. An earlier cancel would test a different moment.
    QTRY_COMPARE(sheet->progressText()->text(), QStringLiteral("Connecting to R2\u2026"));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());
    QVERIFY(form->tokenField()->text().isEmpty());
    // Deletes the sheet while R2 still owes its answer. From here on the connecting work can't
    // reach any widget, and it still has to store the account and the secret.
    m_sheet.reset();

    // The task finishes against its own state: the account is stored and its bucket selected.
    QTRY_COMPARE(m_rig->model()->accounts()->accounts().size(), qsizetype(1));
    QCOMPARE(m_rig->model()->accounts()->accounts().first().accessKeyID, tokenID);
    QCOMPARE(KeychainStore::loadSecret(tokenID), CloudflareAuth::s3SecretAccessKey(kTokenValue));
    // The selection is optional, and empty until the bucket list has arrived. The empty string
    // stands for "nothing yet", so polling never reads an empty optional.
    const auto selected = [this] {
        return m_rig->model()->selection() ? m_rig->model()->selection()->bucketName : QString();
    };
    QTRY_COMPARE(selected(), QStringLiteral("late"));
}

void TstConnectAccountSheet::s3KeysTestAgainstSignatureCheckingServer()
{
    makeRig(SheetHarness::Target::AuthMoto);
    const TestServices::AuthMoto moto = TestServices::authMoto();
    ConnectAccountSheet *sheet = openSheet();
    QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
    ManualForm *form = sheet->manualForm();
    QVERIFY(!sheet->testButton()->isEnabled());
    // The blank before the account ID and the one after the access key ID are deliberate: both
    // stored values are compared without them at the end.
    typeInto(form->accountField(), QStringLiteral(" ") + kAccountA);
    typeInto(form->accessKeyField(), moto.accessKeyID + QStringLiteral(" "));
    // The appended "x" makes the secret wrong by one last character, so a single Backspace later
    // turns it into the right one.
    typeInto(form->secretField(), moto.secretAccessKey + QStringLiteral("x"));
    QCOMPARE(form->secretField()->echoMode(), QLineEdit::Password);
    QVERIFY(sheet->testButton()->isEnabled());
    // Testing needs the three key fields only. Saving a new account also wants something in the
    // name field, which is still empty here.
    QVERIFY(!sheet->saveButton()->isEnabled());

    // A wrong secret: the server's own words, in red.
    QTest::mouseClick(sheet->testButton(), Qt::LeftButton);
    QVERIFY(!sheet->testButton()->isEnabled());
    QTRY_VERIFY(sheet->testResult()->isVisible());
    QVERIFY(!sheet->state()->testOK());
    QVERIFY2(sheet->testResult()->text().contains(QStringLiteral("signature")),
             qPrintable(sheet->testResult()->text()));

    // The right one: the count of the buckets the key sees.
    const R2Client independent(host(R2Jurisdiction::Standard, kAccountA),
                               S3Credentials{moto.accessKeyID, moto.secretAccessKey});
    // Asked through a client of the test's own, since the number of buckets isn't fixed by this
    // test. It has to be known before the sheet's text is compared.
    const qsizetype count = independent.listBuckets().size();
    form->secretField()->setFocus();
    // setFocus() selects nothing and the cursor is still at the end, so this removes just the
    // extra "x".
    QTest::keyClick(form->secretField(), Qt::Key_Backspace);
    QTest::mouseClick(sheet->testButton(), Qt::LeftButton);
    // The earlier result has to disappear as soon as a new test starts. Otherwise the wait on the
    // next line would be satisfied by the old failure.
    QVERIFY(!sheet->testResult()->isVisible());
    QTRY_VERIFY(sheet->testResult()->isVisible());
    QVERIFY(sheet->state()->testOK());
    QCOMPARE(sheet->testResult()->text(),
             QStringLiteral("Connected \u2014 %1 %2 found.")
                 .arg(count)
                 .arg(count == 1 ? QStringLiteral("bucket") : QStringLiteral("buckets")));

    // A name of spaces only still saves, as "". Return saves.
    typeInto(form->nameField(), QStringLiteral("  "));
    QVERIFY(sheet->saveButton()->isEnabled());
    QTest::keyClick(form->nameField(), Qt::Key_Return);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(m_rig->model()->accounts()->accounts().size(), 1);
    const Account stored = m_rig->model()->accounts()->accounts().first();
    QCOMPARE(stored.name, QString());
    QCOMPARE(stored.accountID, kAccountA);
    QCOMPARE(stored.accessKeyID, moto.accessKeyID);
    QCOMPARE(KeychainStore::loadSecret(moto.accessKeyID), moto.secretAccessKey);
    QVERIFY(form->secretField()->text().isEmpty());
    KeychainStore::deleteSecret(moto.accessKeyID);
}

void TstConnectAccountSheet::tokenTypedAsSecretMovesToSignIn()
{
    makeRig();
    ConnectAccountSheet *sheet = openSheet();
    QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
    ManualForm *form = sheet->manualForm();
    typeInto(form->accountField(), kAccountA);
    // 64 hex characters have the shape of a real secret, so no warning may appear. The field is
    // cleared before the token is typed, or the token would be appended to them.
    typeInto(form->secretField(), kAccountA + kAccountB);
    QVERIFY(!form->tokenWarning()->isVisible());
    form->secretField()->clear();
    typeInto(form->secretField(), kTokenValue);
    QVERIFY(form->tokenWarning()->isVisible());
    QTest::mouseClick(form->useSignInButton(), Qt::LeftButton);
    QVERIFY(sheet->cloudflareForm()->isVisible());
    QVERIFY(sheet->cloudflareMethod()->isChecked());
    QCOMPARE(sheet->cloudflareForm()->tokenField()->text(), kTokenValue);
    QCOMPARE(sheet->cloudflareForm()->accountField()->text(), kAccountA);
    QCOMPARE(sheet->cloudflareForm()->tokenHint()->text(),
             QStringLiteral("Looks like a token. It will be checked when you click Connect."));
    QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
    // The token was moved, not copied: after the switch the S3 form no longer holds it as a
    // secret.
    QVERIFY(form->secretField()->text().isEmpty());
}

// An empty newName or newSecret means that the field is left untouched. The last column is the
// secret that must be found under the account's key ID after saving, whether or not that ID
// changed.
void TstConnectAccountSheet::editFollowsTheStoreKeyringRules_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("changeKey");
    QTest::addColumn<QString>("newSecret");
    QTest::addColumn<QString>("storedUnderNewKey");
    QTest::newRow("name only") << "Renamed" << false << QString() << "old-secret";
    QTest::newRow("new secret") << QString() << false << "new-secret"
                                << "new-secret";
    // With a new key ID and no new secret, "old-secret" has to move: it is found under the new ID,
    // and the old ID has no item left.
    QTest::newRow("new key ID, no secret: carried over")
        << QString() << true << QString() << "old-secret";
    QTest::newRow("new key ID and secret") << QString() << true << "new-secret"
                                           << "new-secret";
}

void TstConnectAccountSheet::editFollowsTheStoreKeyringRules()
{
    QFETCH(QString, newName);
    QFETCH(bool, changeKey);
    QFETCH(QString, newSecret);
    QFETCH(QString, storedUnderNewKey);
    makeRig(SheetHarness::Target::FaultServer);
    FaultServer &r2 = m_rig->server();
    r2.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("kept")})));
    Account account = TestAccounts::make(QStringLiteral("Work"));
    m_rig->model()->accounts()->add(account, QStringLiteral("old-secret"));
    // Plants a bucket that the server never lists. Seeing "kept" at the end then proves that the
    // saved edit dropped the cached list and fetched a new one.
    m_rig->model()->setBucketsByAccount({{account.id, {Bucket{QStringLiteral("stale"), {}}}}});

    ConnectAccountSheet *sheet = openSheet(account);
    ManualForm *form = sheet->manualForm();
    // A test with the secret field empty signs with the stored secret.
    QTest::mouseClick(sheet->testButton(), Qt::LeftButton);
    QTRY_VERIFY(sheet->testResult()->isVisible());
    QCOMPARE(sheet->testResult()->text(), QStringLiteral("Connected \u2014 1 bucket found."));
    // A signed request names its access key ID in the Authorization header, so this shows which
    // key the test request was signed for.
    QVERIFY(
        r2.requests().last().headers.value("authorization").contains(account.accessKeyID.toUtf8()));

    if (!newName.isEmpty())
        replaceText(form->nameField(), newName);
    // Equals the old ID when the key isn't changed, so the checks below are the same for each row.
    const QString newKey =
        changeKey ? TestServices::uniqueName(QStringLiteral("AKIDNEW")) : account.accessKeyID;
    if (changeKey)
        replaceText(form->accessKeyField(), newKey);
    if (!newSecret.isEmpty())
        typeInto(form->secretField(), newSecret);
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    QVERIFY(!sheet->isVisible());

    const Account stored = m_rig->model()->accounts()->accounts().first();
    // The account keeps its ID through the edit, even with another access key, so whatever refers
    // to it by ID stays attached.
    QCOMPARE(stored.id, account.id);
    QCOMPARE(stored.name, newName.isEmpty() ? QStringLiteral("Work") : newName);
    QCOMPARE(stored.accessKeyID, newKey);
    QCOMPARE(KeychainStore::loadSecret(newKey), storedUnderNewKey);
    if (changeKey) {
        // loadSecret() reports a missing item by throwing, so returning normally is the failure
        // here. The reason is compared as well, because another keychain error would say nothing
        // about the old item being gone.
        try {
            KeychainStore::loadSecret(account.accessKeyID);
            QFAIL("the old key's item is still stored");
        } catch (const KeychainStore::KeychainError &error) {
            QCOMPARE(error.reason(), KeychainStore::KeychainError::Reason::ItemNotFound);
        }
    }
    // The cached list was dropped and the account listed again.
    QTRY_COMPARE(m_rig->model()->bucketsByAccount().value(account.id).value(0).name,
                 QStringLiteral("kept"));
    KeychainStore::deleteSecret(newKey);
}

// The three ways reach the account list by different routes: adding S3 keys, finishing a sign-in
// and saving an edit. Each must report a failed write in the sheet and keep it open.
void TstConnectAccountSheet::anAccountListThatCannotBeSavedIsSaidInTheSheet_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("new account, S3 keys") << QStringLiteral("keys");
    QTest::newRow("new account, sign-in") << QStringLiteral("sign-in");
    QTest::newRow("edit") << QStringLiteral("edit");
}

void TstConnectAccountSheet::anAccountListThatCannotBeSavedIsSaidInTheSheet()
{
    QFETCH(QString, way);
    makeRig(SheetHarness::Target::FaultServer);
    m_rig->server().setFallback(
        FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("kept")})));
    AccountStore *store = m_rig->model()->accounts();
    // The sign-in stores the token's ID as the access key ID.
    const QString keyID =
        way == u"sign-in" ? freshHex32() : TestServices::uniqueName(QStringLiteral("AKIDRO"));
    const auto forget = qScopeGuard([&] { KeychainStore::deleteSecret(keyID); });
    std::optional<Account> existing;
    if (way == u"edit") {
        existing = Account(QStringLiteral("Work"), kAccountA, keyID, R2Jurisdiction::Standard);
        // Added while the folder is still writable, so the edit starts from an account that is on
        // disk.
        store->add(*existing, QStringLiteral("secret"));
    }
    // Builds a new store from the file on each call. The live store would return its own list,
    // which holds the change even when writing it failed.
    const auto onDisk = [] {
        return AccountStore(AccountStore::storagePath(), SecretStore::keychain()).accounts();
    };
    // Holds the one saved account for an edit and nothing for the two other ways. Each failed
    // attempt must leave the file at this state.
    const QList<Account> before = onDisk();

    ReadOnlyFolder folder(m_home->dataFolder());
    // If the folder can't be made read-only, the save would succeed and there would be no failure
    // to observe, so the test is skipped with the reason.
    if (!folder.isActive())
        QSKIP(qPrintable(folder.failure()));
    ConnectAccountSheet *sheet = openSheet(existing);
    ManualForm *form = sheet->manualForm();
    // Points to the button that finishes the chosen way; the sign-in branch below replaces it with
    // Connect. The loop and the final press then work for all three.
    QPushButton *save = sheet->saveButton();
    if (way == u"edit") {
        replaceText(form->nameField(), QStringLiteral("Renamed"));
    } else if (way == u"keys") {
        QTest::mouseClick(sheet->manualMethod(), Qt::LeftButton);
        typeInto(form->nameField(), QStringLiteral("Renamed"));
        typeInto(form->accountField(), kAccountA);
        typeInto(form->accessKeyField(), keyID);
        typeInto(form->secretField(), QStringLiteral("secret"));
    } else {
        m_rig->cloudflare().addToken({kTokenValue, keyID, QStringLiteral("active"), kAccountA});
        m_rig->cloudflare().setAccounts({{kAccountA, QStringLiteral("Account A")}});
        typeInto(sheet->cloudflareForm()->tokenField(), kTokenValue);
        typeInto(sheet->cloudflareForm()->accountField(), kAccountA);
        save = sheet->connectButton();
    }

    // Twice: the same record each time, never a second one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(save, Qt::LeftButton);
        // A closed sheet has let its state go.
        QTRY_VERIFY(!sheet->state() || !sheet->state()->isConnecting());
        QVERIFY(sheet->isVisible());
        QVERIFY(sheet->errorLine()->isVisible());
        QCOMPARE(sheet->errorLine()->text(),
                 QStringLiteral("The account list couldn\u2019t be saved: Permission denied."));
        // The account works for the run: it is listed under its new name.
        QCOMPARE(store->accounts().size(), 1);
        QCOMPARE(store->accounts().first().name,
                 way == u"sign-in" ? QStringLiteral("Account A") : QStringLiteral("Renamed"));
        QCOMPARE(onDisk(), before);
    }
    const QUuid id = store->accounts().first().id;
    if (existing)
        QCOMPARE(id, existing->id);
    // The buckets are listed although the account never reached the disk, so the account can be
    // used for the rest of the run.
    QTRY_COMPARE(m_rig->model()->bucketsByAccount().value(id).value(0).name,
                 QStringLiteral("kept"));

    // Once the folder takes the file again, saving stores that record and closes the sheet.
    folder.makeWritable();
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_VERIFY(!sheet->isVisible());
    QCOMPARE(store->accounts().size(), 1);
    // The file and the live store must now agree, which also proves that the failed attempts left
    // no extra record behind.
    QCOMPARE(onDisk(), store->accounts());
    // The sign-in stores a derived secret and the other ways the typed one, so the check common to
    // all is that an item exists and isn't empty.
    QVERIFY(!KeychainStore::loadSecret(keyID).isEmpty());
}

// Widgets need a QApplication, which this macro creates before it runs the tests. The class with
// Q_OBJECT is defined in this source file, so its moc output has to be included here at the end.
QTEST_MAIN(TstConnectAccountSheet)
#include "tst_connectaccountsheet.moc"
