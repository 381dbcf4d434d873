/*
 * Checks the assembled application: its windows, shortcuts, shutdown, output, icon and the way
 * from an account to a bucket's contents. init() clears the test home and points S3 at the moto
 * server, but leaves building m_app to the tests, since some need an account or an output capture
 * in place before the constructor runs. Windows are opened through the WindowRouter or a command
 * and fetched back by identifier with window(). cleanup() destroys the application, so the next
 * test starts with its own.
 */
#include "core/accounts/accountstore.h"
#include "support/motofixture.h"
#include "support/outputcapture.h"
#include "support/testservices.h"
#include "ui/app/appcommands.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/contentview.h"
#include "ui/app/windowrouter.h"
#include "ui/browser/browserview.h"
#include "ui/common/placeholderview.h"
#include "ui/help/helparticleview.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/appsheet.h"
#include "ui/model/browsermodel.h"
#include "ui/sidebar/sidebaritemmodel.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

// A desktop with no web browser.
class FailingUrlOpener : public UrlOpener
{
public:
    // Reports the failure at once, without trying to open the link, so a test needs no waiting.
    void open(const QUrl &url) override { reportFailure(url); }
};

} // namespace

class TstCairnboxApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowsHaveTheirTitlesAndSizes();
    void windowsOpenOncePerIdentifier();
    void everyWindowSharesTheOneModel();
    void shortcutsWorkFromEveryWindowAndLeaveTextFieldsTheirKeys();
    void closingTheMainWindowEndsTheApplication();
    void theApplicationIconIsBuiltIn();
    void theWindowsAndTheConnectSheetWriteNothing();
    void startsWithTheAccountFileAndBrowsesTheChosenBucket();
    void aWebLinkTheDesktopCannotOpenRaisesTheAlert();

private:
    // Gives null for a window that has not been opened yet; the shortcut test relies on this to
    // show that Transfers was not opened by mistake.
    QWidget *window(const char *identifier) const
    {
        return m_app->windows()->window(QString::fromLatin1(identifier));
    }

    std::unique_ptr<UiTestHome> m_home;
    // Empty until a test builds it; the icon test never does.
    std::unique_ptr<CairnboxApp> m_app;
};

void TstCairnboxApp::initTestCase()
{
    // init() calls clear() on this object, so it has to be made before the first test.
    m_home = std::make_unique<UiTestHome>();
}

void TstCairnboxApp::init()
{
    m_home->clear();
    // Set before a test builds the application or connects an account.
    TestAccounts::pointS3At(TestServices::moto());
}

void TstCairnboxApp::cleanup()
{
    m_app.reset();
}

void TstCairnboxApp::windowsHaveTheirTitlesAndSizes()
{
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    QMainWindow *main = m_app->mainWindow();
    QCOMPARE(main->windowTitle(), QStringLiteral("Cairnbox"));
    QCOMPARE(main->minimumSize(), QSize(760, 440));
    // Widget 0 is the left pane of the splitter, whose width has to stay between 190 and 340.
    const QSplitter *splitter = m_app->contentView()->splitter();
    QCOMPARE(splitter->widget(0)->minimumWidth(), 190);
    QCOMPARE(splitter->widget(0)->maximumWidth(), 340);
    main->show();
    // The splitter's real sizes are known once the window has been shown and laid out, so the
    // width is read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(splitter->sizes().first(), 230);

    // The windows are made on opening, so this has to come before the window() calls that use them
    // without a null check.
    for (const char *identifier : {WindowRouter::kTransfers, WindowRouter::kHelp,
                                   WindowRouter::kAbout, WindowRouter::kSettings})
        m_app->windows()->open(QString::fromLatin1(identifier));
    QCOMPARE(window(WindowRouter::kTransfers)->windowTitle(), QStringLiteral("Transfers"));
    QCOMPARE(window(WindowRouter::kTransfers)->minimumSize(), QSize(420, 240));
    QCOMPARE(window(WindowRouter::kTransfers)->size(), QSize(480, 320));
    QCOMPARE(window(WindowRouter::kHelp)->windowTitle(), QStringLiteral("Cairnbox Help"));
    QCOMPARE(window(WindowRouter::kHelp)->minimumSize(), QSize(640, 420));
    QCOMPARE(window(WindowRouter::kHelp)->size(), QSize(860, 600));
    QCOMPARE(window(WindowRouter::kSettings)->windowTitle(), QStringLiteral("Cairnbox Settings"));
    // The about window keeps its size: the user cannot resize it.
    QWidget *about = window(WindowRouter::kAbout);
    QCOMPARE(about->windowTitle(), QStringLiteral("About Cairnbox"));
    QCOMPARE(about->minimumSize(), QSize(380, 520));
    QCOMPARE(about->maximumSize(), QSize(380, 520));
}

void TstCairnboxApp::windowsOpenOncePerIdentifier()
{
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    // topLevelWidgets() includes hidden windows, so a second copy that was created but never shown
    // would still be counted.
    const auto countTitled = [](const QString &title) {
        int count = 0;
        for (const QWidget *widget : QApplication::topLevelWidgets())
            count += widget->windowTitle() == title ? 1 : 0;
        return count;
    };
    QAction *transfers = m_app->commands()->action(QStringLiteral("showTransfers"));
    QAction *about = m_app->commands()->action(QStringLiteral("about"));
    transfers->trigger();
    // Kept to compare with later lookups: the same pointer proves that the window was reused, not
    // replaced by a similar one.
    QWidget *first = window(WindowRouter::kTransfers);
    transfers->trigger();
    about->trigger();
    about->trigger();
    QCOMPARE(window(WindowRouter::kTransfers), first);
    QCOMPARE(countTitled(QStringLiteral("Transfers")), 1);
    QCOMPARE(countTitled(QStringLiteral("About Cairnbox")), 1);

    // Closed, it is the same window that comes back.
    first->close();
    // The pointer is used after close(), so closing has to hide the window and not delete it.
    QVERIFY(!first->isVisible());
    transfers->trigger();
    QCOMPARE(window(WindowRouter::kTransfers), first);
    QVERIFY(first->isVisible());
}

void TstCairnboxApp::everyWindowSharesTheOneModel()
{
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    m_app->windows()->open(QString::fromLatin1(WindowRouter::kHelp));
    auto *help = window(WindowRouter::kHelp)->findChild<HelpView *>();
    QVERIFY(help);
    // No topic has been set in this test, so the Help window opens on its first article.
    QCOMPARE(help->article()->topic(), HelpTopic::GettingStarted);
    m_app->model()->setHelpTopic(HelpTopic::Troubleshooting);
    // Checked with no wait in between, so the view has to follow the model's change directly.
    QCOMPARE(help->article()->topic(), HelpTopic::Troubleshooting);
    // No topic shows the first article.
    m_app->model()->setHelpTopic(std::nullopt);
    QCOMPARE(help->article()->topic(), HelpTopic::GettingStarted);
}

// Sends real key events to a text field and to the Help window to see which keys reach the
// commands. The steps share one application, so their order counts: the window that must not exist
// in the first part is opened in the second.
void TstCairnboxApp::shortcutsWorkFromEveryWindowAndLeaveTextFieldsTheirKeys()
{
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
    m_app->windows()->open(QString::fromLatin1(WindowRouter::kHelp));
    QWidget *help = window(WindowRouter::kHelp);
    // The Help window owns the field, so it is deleted together with that window.
    auto *field = new QLineEdit(help);
    field->show();
    QApplication::setActiveWindow(help);
    field->setFocus();
    // Shortcuts and keyboard focus depend on the active window, so no key is sent before Help has
    // become active.
    QVERIFY(QTest::qWaitForWindowActive(help));

    // Editing keys stay with the field.
    QTest::keyClicks(field, QStringLiteral("abc"));
    // Backspace turns "abc" into "ab". Ctrl+A then selects and Ctrl+Left moves the cursor, and
    // neither changes the text.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("ab"));
    QVERIFY(!window(WindowRouter::kTransfers));

    // The commands' keys work from the help window too.
    QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window(WindowRouter::kTransfers));
    QVERIFY(window(WindowRouter::kTransfers)->isVisible());
    // Opening Transfers may have made it the active window, so Help is activated again before the
    // next key.
    QApplication::setActiveWindow(help);
    QTest::keyClick(help, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(m_app->model()->browser()->viewMode(), BrowserViewMode::Icons);

    // A disabled command's key does nothing: no account, no new-bucket sheet.
    QTest::keyClick(help, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(m_app->model()->sheet(), std::nullopt);

    // Close Window closes the window in front, whichever it is.
    QApplication::setActiveWindow(help);
    QTest::keyClick(help, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!help->isVisible());
    // Shows that Ctrl+W closed the active window alone and left the main window open.
    QVERIFY(m_app->mainWindow()->isVisible());
}

// Runs a real event loop and closes two windows from timers. The first closing must leave the loop
// running and the second must end it; a third timer keeps a failing test from hanging.
void TstCairnboxApp::closingTheMainWindowEndsTheApplication()
{
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    m_app->show();
    m_app->windows()->open(QString::fromLatin1(WindowRouter::kTransfers));
    m_app->windows()->open(QString::fromLatin1(WindowRouter::kHelp));
    bool ranOn = false;
    bool timedOut = false;
    // Another window closing leaves the application running; the main window's closing ends
    // it, though the help window is still open.
    QTimer::singleShot(0, this, [this] { window(WindowRouter::kTransfers)->close(); });
    // Fires about 100 ms after the loop starts, later than the closing of Transfers. Had that
    // closing ended the application, the loop would be over and ranOn would stay false.
    QTimer::singleShot(100, this, [&] {
        ranOn = true;
        m_app->mainWindow()->close();
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    // Ends the loop if closing the main window did not, and records that it had to, so the test
    // fails instead of passing late.
    connect(&fallback, &QTimer::timeout, this, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    fallback.start(10000);
    // Blocks until something quits the application; the timers set above cannot fire before this
    // call.
    QApplication::exec();
    QVERIFY(ranOn);
    QVERIFY(!timedOut);
}

void TstCairnboxApp::theWindowsAndTheConnectSheetWriteNothing()
{
    // Elements without a symbol (the connect sheet's plain hints) draw none, silently.
    OutputCapture capture;
    // Built after the capture has begun, so output from the constructor counts as well.
    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
    m_app->model()->setSheet(AppSheet::connectAccount(std::nullopt));
    // The sheet may not exist right after the model changes, so the null test comes first and both
    // are retried.
    QTRY_VERIFY(m_app->contentView()->sheet() && m_app->contentView()->sheet()->isVisible());
    for (const char *identifier : {WindowRouter::kTransfers, WindowRouter::kHelp,
                                   WindowRouter::kAbout, WindowRouter::kSettings})
        m_app->windows()->open(QString::fromLatin1(identifier));
    // Keeps the event loop going for a moment, so messages printed while the windows are drawn are
    // caught too.
    QTest::qWait(50);
    // The offscreen test platform's notices (no raise(), no size hints) are not the app's.
    QByteArrayList written = capture.finish().split('\n');
    // Splitting text that ends in a line break leaves an empty last piece, "a\n" giving "a" and
    // "", so empty lines are dropped.
    written.removeIf([](const QByteArray &line) {
        return line.isEmpty() || line.contains("This plugin does not support");
    });
    // Puts the unexpected lines into the failure message.
    QVERIFY2(written.isEmpty(), written.join('\n').constData());
}

void TstCairnboxApp::startsWithTheAccountFileAndBrowsesTheChosenBucket()
{
    MotoFixture moto;
    // The server is shared between tests, so a fixed name could meet a bucket left by another one.
    const QString bucket = TestServices::uniqueName(QStringLiteral("endtoend"));
    moto.createBucket(bucket);
    moto.putObjects(bucket, {QStringLiteral("report.pdf"), QStringLiteral("photos/a.jpg")});
    // The account and the bucket are in place before the application is built, so it has to find
    // them by itself at the start.
    const Account account = TestAccounts::connect(QStringLiteral("Work"));

    m_app = std::make_unique<CairnboxApp>(testShellServices(std::make_shared<ScriptedDialogs>(),
                                                            std::make_shared<RecordingUrlOpener>(),
                                                            std::make_shared<ManualSleeper>()));
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainWindow()));
    SidebarView *sidebar = m_app->contentView()->sidebar();
    SidebarItemModel *rows = sidebar->rows();
    QCOMPARE(rows->data(rows->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Work"));
    // The account's row is there at once, but its buckets come from the server; the wait allows 10
    // seconds instead of the usual 5.
    QTRY_VERIFY_WITH_TIMEOUT(rows->indexOf(BucketSelection{account.id, bucket}).isValid(), 10000);
    QCOMPARE(qobject_cast<PlaceholderView *>(m_app->contentView()->detail())->title(),
             QStringLiteral("No Bucket Selected"));

    // Looked up again after the wait, so the index belongs to the rows as they are now.
    const QModelIndex row = rows->indexOf(BucketSelection{account.id, bucket});
    // visualRect() gives a place outside the visible area for a row that is scrolled away, and a
    // click there would miss it.
    sidebar->list()->scrollTo(row);
    // Item views take mouse events on their viewport, and visualRect() uses the viewport's
    // coordinates.
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {},
                      sidebar->list()->visualRect(row).center());
    QCOMPARE(m_app->model()->selection(), (BucketSelection{account.id, bucket}));
    // The cast gives null for another kind of widget, so this also shows that the placeholder has
    // been replaced.
    QVERIFY(qobject_cast<BrowserView *>(m_app->contentView()->detail()));
    BrowserModel *browser = m_app->model()->browser();
    // Waits for the listing; before that the error and the items would say nothing about the
    // request.
    QTRY_VERIFY(!browser->isLoading());
    QCOMPARE(browser->errorMessage(), std::nullopt);
    QStringList keys;
    for (const BrowserItem &item : browser->items())
        keys.append(item.key);
    // The key photos/a.jpg appears as its folder "photos/", while report.pdf lies at the root and
    // keeps its full name.
    QCOMPARE(keys, (QStringList{QStringLiteral("photos/"), QStringLiteral("report.pdf")}));
    // The open bucket names the window.
    QCOMPARE(m_app->mainWindow()->windowTitle(), bucket);
    m_app->model()->setSelection(std::nullopt);
    QCOMPARE(m_app->mainWindow()->windowTitle(), QStringLiteral("Cairnbox"));
}

void TstCairnboxApp::theApplicationIconIsBuiltIn()
{
    // Windows show it from the start, installed or not.
    const QIcon icon(QStringLiteral(":/app.cairnbox.Cairnbox.svg"));
    // A missing resource or an SVG that cannot be drawn gives a null pixmap, so both cases fail
    // here.
    QVERIFY(!icon.pixmap(64, 64).isNull());
}

void TstCairnboxApp::aWebLinkTheDesktopCannotOpenRaisesTheAlert()
{
    // Kept by the test, because the alert is read back from it at the end.
    auto dialogs = std::make_shared<ScriptedDialogs>();
    m_app = std::make_unique<CairnboxApp>(testShellServices(
        dialogs, std::make_shared<FailingUrlOpener>(), std::make_shared<ManualSleeper>()));
    m_app->mainWindow()->show();
    m_app->commands()->action(QStringLiteral("r2Documentation"))->trigger();
    // The expected text comes from UrlOpener itself, so the test checks that the message arrives,
    // not how it is worded.
    const QString message =
        UrlOpener::failureMessage(QUrl(QStringLiteral("https://developers.cloudflare.com/r2/")));
    QCOMPARE(m_app->model()->alertMessage(), message);
    // The model holding the message is not enough: the dialog must be open too, with the same text
    // as the last one shown.
    QVERIFY(dialogs->alertOpen());
    QCOMPARE(dialogs->shown().last().text, message);
}

QTEST_MAIN(TstCairnboxApp)
#include "tst_cairnboxapp.moc"
