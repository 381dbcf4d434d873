/*
 * Tries the application's commands in prepared model states and checks their shortcuts, whether
 * they are enabled and what triggering them does. For each data row init() builds a new server,
 * recorders and CairnboxApp, and arrange() then brings the model into the row's State.
 * commands_data() writes the expected result as a short text such as "sheet newFolder", which
 * commands() splits to choose its check. The menu and help window tests use the same setup without
 * calling arrange(), so they run with no accounts added.
 */
#include "core/accounts/accountstore.h"
#include "support/faultserver.h"
#include "ui/app/appcommands.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/s3replies.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/scriptedfilepanels.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

// What the model looks like before a command is tried.
enum class State { NoAccounts, NoBucket, BucketRoot, Selected, InFolder, AfterBack, GoneSelection };
// Makes State known to the meta-type system, through which addColumn() and QFETCH store a column
// and check its type.
Q_DECLARE_METATYPE(State)

class TstAppCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void menusHoldTheCommandsInOrder();
    void helpSwitchesTheOpenHelpWindow();

private:
    void arrange(State state);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<FaultServer> m_server;
    std::shared_ptr<RecordingUrlOpener> m_urls;
    std::shared_ptr<ScriptedFilePanels> m_panels;
    std::unique_ptr<CairnboxApp> m_app;
    // Both accounts are filled in by arrange(), except for State::NoAccounts, where they keep
    // whatever an earlier row left in them.
    Account m_first;
    Account m_second;
};

void TstAppCommands::initTestCase()
{
    // Must exist before the first init(), which calls clear() on it.
    m_home = std::make_unique<UiTestHome>();
}

void TstAppCommands::init()
{
    // init() runs before each data row as well as each plain test, so no row builds on the one
    // before.
    m_home->clear();
    m_server = std::make_unique<FaultServer>();
    // The listing holds the single key a.txt, the one that State::Selected later picks.
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({"a.txt"}, {}, false)));
    TestAccounts::pointS3At(m_server->url());
    m_urls = std::make_shared<RecordingUrlOpener>();
    m_panels = std::make_shared<ScriptedFilePanels>();
    ShellServices services = testShellServices(std::make_shared<ScriptedDialogs>(), m_urls,
                                               std::make_shared<ManualSleeper>());
    // The panels are swapped before the application is built from these services; the test keeps
    // its own pointer to read what was asked.
    services.panels = m_panels;
    m_app = std::make_unique<CairnboxApp>(services);
}

void TstAppCommands::cleanup()
{
    // The application goes first, so it never outlives the server its requests are pointed at.
    m_app.reset();
    m_server.reset();
}

// Builds the states on top of each other: accounts, then a bucket of the second account, then a
// selected file or a visited folder. The QTRY_VERIFY waits return from this method alone when they
// fail, so commands() would still go on.
void TstAppCommands::arrange(State state)
{
    AppModel *model = m_app->model();
    if (state == State::NoAccounts)
        return;
    m_first = TestAccounts::make(QStringLiteral("First"));
    m_second = TestAccounts::make(QStringLiteral("Second"));
    model->accounts()->add(m_first, QStringLiteral("s"));
    model->accounts()->add(m_second, QStringLiteral("s"));
    switch (state) {
    case State::NoAccounts:
    // Two accounts exist but nothing is selected. NoAccounts has already returned above and is
    // listed to keep the switch complete.
    case State::NoBucket:
        return;
    case State::GoneSelection:
        // A random id matches neither account. The "gone account" row expects the New Bucket sheet
        // to use the first account then.
        model->setSelection(BucketSelection{QUuid::createUuid(), QStringLiteral("b")});
        return;
    case State::BucketRoot:
    case State::Selected:
    case State::InFolder:
    case State::AfterBack:
        // Selecting the second account, not the first, lets the newBucket rows tell the selected
        // account from the fallback.
        model->setSelection(BucketSelection{m_second.id, QStringLiteral("b")});
        break;
    }
    if (state == State::Selected) {
        // The file a.txt comes with the listing, so the selection waits until loading has ended.
        QTRY_VERIFY(!model->browser()->isLoading());
        model->browser()->setSelection({QStringLiteral("a.txt")});
        return;
    }
    // InFolder ends at f/ with the root behind it. AfterBack goes from the root to f/ and back,
    // leaving the root open and f/ ahead.
    if (state != State::BucketRoot)
        model->browser()->navigate(QStringLiteral("f/"));
    if (state == State::AfterBack)
        model->browser()->goBack();
    // Starts the command from a settled browser; for the refresh row this means that a load seen
    // afterwards was begun by the command.
    QTRY_VERIFY(!model->browser()->isLoading());
}

void TstAppCommands::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<QKeySequence>>("keys");
    QTest::addColumn<State>("state");
    QTest::addColumn<bool>("enabled");
    // The effect is a kind, a space and a target, or empty when commands() has no effect to look
    // for. A new kind needs a branch there as well.
    QTest::addColumn<QString>("effect");

    const auto row = [](const char *tag, const char *command, QList<QKeySequence> keys, State state,
                        bool enabled, const char *effect) {
        QTest::newRow(tag) << QString::fromLatin1(command) << keys << state << enabled
                           << QString::fromLatin1(effect);
    };
    const QList<QKeySequence> none;
    row("new bucket, no accounts", "newBucket", {QKeySequence("Ctrl+N")}, State::NoAccounts, false,
        "");
    // The last word names the account that the sheet must carry: "second" is the one arrange()
    // selected.
    row("new bucket, selected account", "newBucket", {QKeySequence("Ctrl+N")}, State::BucketRoot,
        true, "sheet newBucket second");
    row("new bucket, gone account", "newBucket", {QKeySequence("Ctrl+N")}, State::GoneSelection,
        true, "sheet newBucket first");
    row("new folder, no bucket", "newFolder", {QKeySequence("Ctrl+Shift+N")}, State::NoBucket,
        false, "");
    row("new folder", "newFolder", {QKeySequence("Ctrl+Shift+N")}, State::BucketRoot, true,
        "sheet newFolder");
    row("upload, no bucket", "uploadFiles", {QKeySequence("Ctrl+U")}, State::NoBucket, false, "");
    row("upload", "uploadFiles", {QKeySequence("Ctrl+U")}, State::BucketRoot, true, "panel upload");
    row("download, nothing selected", "download", {QKeySequence("Ctrl+D")}, State::BucketRoot,
        false, "");
    row("download", "download", {QKeySequence("Ctrl+D")}, State::Selected, true, "panel download");
    row("settings", "settings", {QKeySequence("Ctrl+,")}, State::NoAccounts, true,
        "window settings");
    // Enabled, yet with an empty effect: commands() returns before triggering this one and quit.
    row("close window", "closeWindow", {QKeySequence("Ctrl+W")}, State::NoAccounts, true, "");
    row("quit", "quit", {QKeySequence("Ctrl+Q")}, State::NoAccounts, true, "");
    row("as list", "asList", {QKeySequence("Ctrl+1")}, State::NoBucket, true, "mode list");
    row("as icons", "asIcons", {QKeySequence("Ctrl+2")}, State::NoBucket, true, "mode icons");
    row("as tree", "asTree", {QKeySequence("Ctrl+3")}, State::NoBucket, true, "mode tree");
    row("transfers", "showTransfers", {QKeySequence("Ctrl+Shift+T")}, State::NoAccounts, true,
        "window transfers");
    // The order of the keys matters, because the test compares the whole list with the action's
    // shortcuts.
    row("back, fresh bucket", "back", {QKeySequence("Ctrl+["), QKeySequence("Alt+Left")},
        State::BucketRoot, false, "");
    row("back, in a folder", "back", {QKeySequence("Ctrl+["), QKeySequence("Alt+Left")},
        State::InFolder, true, "prefix root");
    row("forward, fresh bucket", "forward", {QKeySequence("Ctrl+]"), QKeySequence("Alt+Right")},
        State::InFolder, false, "");
    // After going back, the root is open and f/ lies ahead, so forward must end on f/.
    row("forward, after back", "forward", {QKeySequence("Ctrl+]"), QKeySequence("Alt+Right")},
        State::AfterBack, true, "prefix folder");
    row("enclosing, at root", "enclosingFolder", {QKeySequence("Ctrl+Up"), QKeySequence("Alt+Up")},
        State::BucketRoot, false, "");
    row("enclosing, in a folder", "enclosingFolder",
        {QKeySequence("Ctrl+Up"), QKeySequence("Alt+Up")}, State::InFolder, true, "prefix root");
    row("refresh, no bucket", "refresh", {QKeySequence("Ctrl+R"), QKeySequence("F5")},
        State::NoBucket, false, "");
    // The effect has no target, as the check looks at the loading flag alone.
    row("refresh", "refresh", {QKeySequence("Ctrl+R"), QKeySequence("F5")}, State::BucketRoot, true,
        "loading");
    row("help", "help", {QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence("F1")},
        State::NoAccounts, true, "help gettingStarted");
    row("token help", "helpCreatingToken", none, State::NoAccounts, true, "help creatingToken");
    row("troubleshooting", "helpTroubleshooting", none, State::NoAccounts, true,
        "help troubleshooting");
    row("shortcuts help", "helpShortcuts", none, State::NoAccounts, true, "help shortcuts");
    row("documentation", "r2Documentation", none, State::NoAccounts, true,
        "url https://developers.cloudflare.com/r2/");
    row("dashboard", "dashboard", none, State::NoAccounts, true,
        "url https://dash.cloudflare.com/?to=/:account/r2/overview");
    row("about", "about", none, State::NoAccounts, true, "window about");
}

void TstAppCommands::commands()
{
    QFETCH(QString, command);
    QFETCH(QList<QKeySequence>, keys);
    QFETCH(State, state);
    QFETCH(bool, enabled);
    QFETCH(QString, effect);
    arrange(state);
    AppModel *model = m_app->model();
    QAction *action = m_app->commands()->action(command);
    QVERIFY(action);
    QCOMPARE(action->shortcuts(), keys);
    // Application-wide context lets a key work whichever of the application's windows is active.
    QCOMPARE(action->shortcutContext(), Qt::ApplicationShortcut);
    QCOMPARE(action->isEnabled(), enabled);
    if (command == QLatin1String("quit") || command == QLatin1String("closeWindow"))
        return; // their effect on the running application is the application test's

    // Taken after arrange() and before the trigger, so a disabled command can be shown to leave
    // both as they were.
    const std::optional<AppSheet> sheetBefore = model->sheet();
    const QString prefixBefore = model->browser()->prefix();
    action->trigger();
    const QString kind = effect.section(QLatin1Char(' '), 0, 0);
    // Takes everything after the first space: "sheet newBucket second" gives the kind "sheet" and
    // the target "newBucket second".
    const QString what = effect.section(QLatin1Char(' '), 1);
    // Just the disabled rows get here with an empty effect, since quit and closeWindow have
    // returned already.
    if (effect.isEmpty()) {
        // A disabled command does nothing.
        QCOMPARE(model->sheet(), sheetBefore);
        QCOMPARE(model->browser()->prefix(), prefixBefore);
    } else if (kind == QLatin1String("sheet")) {
        if (what == QLatin1String("newFolder"))
            QCOMPARE(model->sheet(), AppSheet::newFolder());
        else
            QCOMPARE(
                model->sheet(),
                AppSheet::newBucket(what.endsWith(QLatin1String("second")) ? m_second : m_first));
    } else if (kind == QLatin1String("window")) {
        QWidget *window = m_app->windows()->window(what);
        // Ends the test on a null window before the next line uses it.
        QVERIFY(window);
        QVERIFY(window->isVisible());
    } else if (kind == QLatin1String("mode")) {
        QCOMPARE(rawValue(model->browser()->viewMode()), what);
    } else if (kind == QLatin1String("prefix")) {
        // "root" stands for the empty prefix; the other target, "folder", is the f/ that arrange()
        // visited.
        QCOMPARE(model->browser()->prefix(),
                 what == QLatin1String("root") ? QString() : QStringLiteral("f/"));
        // Lets the load begun by the move finish before cleanup() takes the application and the
        // server away.
        QTRY_VERIFY(!model->browser()->isLoading());
    } else if (kind == QLatin1String("loading")) {
        // Read straight after the trigger, with no event loop in between, so refresh has to set
        // the flag before it returns.
        QVERIFY(model->browser()->isLoading());
        QTRY_VERIFY(!model->browser()->isLoading());
    } else if (kind == QLatin1String("help")) {
        QCOMPARE(model->helpTopic(), helpTopicFromRawValue(what));
        QVERIFY(m_app->windows()->window(QString::fromLatin1(WindowRouter::kHelp))->isVisible());
    } else if (kind == QLatin1String("panel")) {
        // Exactly one panel may have been asked for; the size check also guards first() on the
        // next line.
        QCOMPARE(m_panels->asked.size(), 1);
        QCOMPARE(m_panels->asked.first().panel, what);
    } else if (kind == QLatin1String("url")) {
        QCOMPARE(m_urls->opened, QList<QUrl>{QUrl(what)});
    } else {
        // Catches a misspelt kind in the table, which would otherwise pass without checking
        // anything.
        QFAIL("unknown effect");
    }
}

// Turns each menu into one line of text, so a missing, added or moved item shows up in a single
// comparison. Disabled commands are listed too, as the text is read without regard to the enabled
// state.
void TstAppCommands::menusHoldTheCommandsInOrder()
{
    QStringList menus;
    for (const QAction *menuAction : m_app->mainWindow()->menuBar()->actions()) {
        QStringList items;
        // A bar marks a separator, so grouping is compared along with the order: the View menu
        // ends in "as Tree, |, Show Transfers".
        for (const QAction *item : menuAction->menu()->actions())
            items.append(item->isSeparator() ? QStringLiteral("|") : item->text());
        menus.append(menuAction->text() + QStringLiteral(": ") + items.join(QStringLiteral(", ")));
    }
    QCOMPARE(menus,
             (QStringList{
                 "&File: New Bucket\u2026, New Folder, |, Upload Files\u2026, Download, |, "
                 "Settings\u2026, |, Close Window, Quit",
                 "&View: as List, as Icons, as Tree, |, Show Transfers",
                 "&Go: Back, Forward, Enclosing Folder, |, Refresh",
                 "&Help: Cairnbox Help, |, Creating an API Token, Troubleshooting, Keyboard "
                 "Shortcuts, |, Cloudflare R2 Documentation, Open Cloudflare Dashboard, |, About "
                 "Cairnbox"}));
}

void TstAppCommands::helpSwitchesTheOpenHelpWindow()
{
    m_app->commands()->action(QStringLiteral("help"))->trigger();
    QWidget *help = m_app->windows()->window(QString::fromLatin1(WindowRouter::kHelp));
    m_app->commands()->action(QStringLiteral("helpShortcuts"))->trigger();
    // The same pointer means that the second command reused the open window and changed its topic
    // instead of making another.
    QCOMPARE(m_app->windows()->window(QString::fromLatin1(WindowRouter::kHelp)), help);
    QCOMPARE(m_app->model()->helpTopic(), HelpTopic::Shortcuts);
    QVERIFY(help->isVisible());
}

QTEST_MAIN(TstAppCommands)
#include "tst_appcommands.moc"
