/*
 * Creates one action for each menu command and files it under a name. The constructor registers
 * the actions through add(), subscribes to the model signals that can change what is possible, and
 * works out the enabled states once; install() then arranges the same actions into menus. A
 * triggered action only passes the request on, to the browser model, the window router, the URL
 * opener or the sheet value of the application model. The names tie the steps together: install()
 * and updateEnabled() look actions up by the text given to add(), so a renamed command has to
 * change in each place.
 */
#include "ui/app/appcommands.h"

#include "core/accounts/accountstore.h"
#include "ui/app/weblinks.h"
#include "ui/app/windowrouter.h"
#include "ui/common/helpbutton.h"
#include "ui/common/urlopener.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

// The handlers capture the browser model, or reach the model, router and opener through this
// object, as plain pointers. All of them must therefore live as long as the commands can be
// triggered.
AppCommands::AppCommands(AppModel *model, WindowRouter *windows, UrlOpener *urls, QObject *parent)
    : QObject(parent), m_model(model), m_windows(windows), m_urls(urls)
{
    BrowserModel *browser = model->browser();

    add(QStringLiteral("newBucket"), QStringLiteral("New Bucket\u2026"), {Qt::CTRL | Qt::Key_N},
        [this] { newBucket(); });
    // Only sets the sheet value on the model; whoever watches that value shows the dialog.
    add(QStringLiteral("newFolder"), QStringLiteral("New Folder"),
        {Qt::CTRL | Qt::SHIFT | Qt::Key_N}, [this] { m_model->setSheet(AppSheet::newFolder()); });
    add(QStringLiteral("uploadFiles"), QStringLiteral("Upload Files\u2026"), {Qt::CTRL | Qt::Key_U},
        [browser] { browser->uploadPanel(); });
    add(QStringLiteral("download"), QStringLiteral("Download"), {Qt::CTRL | Qt::Key_D},
        [browser] { browser->downloadPanel(browser->selectedItems()); });
    add(QStringLiteral("settings"), QStringLiteral("Settings\u2026"), {Qt::CTRL | Qt::Key_Comma},
        [this] { m_windows->open(QString::fromLatin1(WindowRouter::kSettings)); });
    // Closes whichever of the application's windows has the focus, main or not. There is none
    // while another application is in front, hence the check.
    add(QStringLiteral("closeWindow"), QStringLiteral("Close Window"), {Qt::CTRL | Qt::Key_W}, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    add(QStringLiteral("quit"), QStringLiteral("Quit"), {Qt::CTRL | Qt::Key_Q},
        [] { QCoreApplication::quit(); });

    add(QStringLiteral("asList"), QStringLiteral("as List"), {Qt::CTRL | Qt::Key_1},
        [browser] { browser->setViewMode(BrowserViewMode::List); });
    add(QStringLiteral("asIcons"), QStringLiteral("as Icons"), {Qt::CTRL | Qt::Key_2},
        [browser] { browser->setViewMode(BrowserViewMode::Icons); });
    add(QStringLiteral("asTree"), QStringLiteral("as Tree"), {Qt::CTRL | Qt::Key_3},
        [browser] { browser->setViewMode(BrowserViewMode::Tree); });
    add(QStringLiteral("showTransfers"), QStringLiteral("Show Transfers"),
        {Qt::CTRL | Qt::SHIFT | Qt::Key_T},
        [this] { m_windows->open(QString::fromLatin1(WindowRouter::kTransfers)); });

    // Where a command has two key sequences, both trigger it, but the menu shows the first, so the
    // order in the list matters.
    add(QStringLiteral("back"), QStringLiteral("Back"),
        {Qt::CTRL | Qt::Key_BracketLeft, Qt::ALT | Qt::Key_Left}, [browser] { browser->goBack(); });
    add(QStringLiteral("forward"), QStringLiteral("Forward"),
        {Qt::CTRL | Qt::Key_BracketRight, Qt::ALT | Qt::Key_Right},
        [browser] { browser->goForward(); });
    add(QStringLiteral("enclosingFolder"), QStringLiteral("Enclosing Folder"),
        {Qt::CTRL | Qt::Key_Up, Qt::ALT | Qt::Key_Up}, [browser] { browser->goUp(); });
    add(QStringLiteral("refresh"), QStringLiteral("Refresh"), {Qt::CTRL | Qt::Key_R, Qt::Key_F5},
        [browser] { browser->load(); });

    add(QStringLiteral("help"), QStringLiteral("Cairnbox Help"),
        {Qt::CTRL | Qt::Key_Question, Qt::Key_F1}, [this] { openHelp(HelpTopic::GettingStarted); });
    add(QStringLiteral("helpCreatingToken"), QStringLiteral("Creating an API Token"), {},
        [this] { openHelp(HelpTopic::CreatingToken); });
    add(QStringLiteral("helpTroubleshooting"), QStringLiteral("Troubleshooting"), {},
        [this] { openHelp(HelpTopic::Troubleshooting); });
    add(QStringLiteral("helpShortcuts"), QStringLiteral("Keyboard Shortcuts"), {},
        [this] { openHelp(HelpTopic::Shortcuts); });
    add(QStringLiteral("r2Documentation"), QStringLiteral("Cloudflare R2 Documentation"), {},
        [this] { m_urls->open(QUrl(QString::fromLatin1(WebLinks::kR2Documentation))); });
    add(QStringLiteral("dashboard"), QStringLiteral("Open Cloudflare Dashboard"), {},
        [this] { m_urls->open(QUrl(QString::fromLatin1(WebLinks::kDashboardR2Overview))); });
    add(QStringLiteral("about"), QStringLiteral("About Cairnbox"), {},
        [this] { m_windows->open(QString::fromLatin1(WindowRouter::kAbout)); });

    // The connections and the first updateEnabled() come after every add() call, because
    // updateEnabled() uses the actions it looks up without checking for null.
    connect(model->accounts(), &AccountStore::accountsChanged, this, &AppCommands::updateEnabled);
    // The braced list needs all its elements to be of one type, so it can hold only signals with
    // the same parameters; one with a different signature needs a connect call of its own.
    for (auto signal : {&BrowserModel::bucketChanged, &BrowserModel::prefixChanged,
                        &BrowserModel::backStackChanged, &BrowserModel::forwardStackChanged,
                        &BrowserModel::selectionChanged, &BrowserModel::rowsChanged,
                        &BrowserModel::rowsReset, &BrowserModel::viewModeChanged})
        connect(browser, signal, this, &AppCommands::updateEnabled);
    // No signal has arrived yet, so this first call sets the states from the model as it stands.
    updateEnabled();
}

// The action is a child of this object and is filed under its name. Names must be unique: a second
// action of the same name would take over the entry, while the first lived on with its shortcuts.
// The shortcuts start to work once install() has put the action into a menu, because Qt matches
// them through the widgets an action belongs to.
QAction *AppCommands::add(const QString &name, const QString &text,
                          const QList<QKeySequence> &shortcuts, std::function<void()> run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(shortcuts);
    // The menu bar lives in the main window; the commands belong to every window.
    action->setShortcutContext(Qt::ApplicationShortcut);
    // With an empty function the action exists but triggering it does nothing.
    if (run)
        connect(action, &QAction::triggered, this, std::move(run));
    m_actions.insert(name, action);
    return action;
}

QAction *AppCommands::action(const QString &name) const
{
    return m_actions.value(name);
}

// The menus refer to the actions without owning them, so an enabled state set later by
// updateEnabled() shows in the menu without further work. Each name listed must have been given to
// add(), since action() returns null for any other.
void AppCommands::install(QMenuBar *bar)
{
    const auto fill = [this](QMenu *menu, const QStringList &names) {
        for (const QString &name : names) {
            // The bare {} entries in the lists below become empty strings and mark where a
            // separator goes.
            if (name.isEmpty())
                menu->addSeparator();
            else
                menu->addAction(action(name));
        }
    };
    fill(bar->addMenu(QStringLiteral("&File")), {QStringLiteral("newBucket"),
                                                 QStringLiteral("newFolder"),
                                                 {},
                                                 QStringLiteral("uploadFiles"),
                                                 QStringLiteral("download"),
                                                 {},
                                                 QStringLiteral("settings"),
                                                 {},
                                                 QStringLiteral("closeWindow"),
                                                 QStringLiteral("quit")});
    fill(bar->addMenu(QStringLiteral("&View")), {QStringLiteral("asList"),
                                                 QStringLiteral("asIcons"),
                                                 QStringLiteral("asTree"),
                                                 {},
                                                 QStringLiteral("showTransfers")});
    fill(bar->addMenu(QStringLiteral("&Go")), {QStringLiteral("back"),
                                               QStringLiteral("forward"),
                                               QStringLiteral("enclosingFolder"),
                                               {},
                                               QStringLiteral("refresh")});
    fill(bar->addMenu(QStringLiteral("&Help")), {QStringLiteral("help"),
                                                 {},
                                                 QStringLiteral("helpCreatingToken"),
                                                 QStringLiteral("helpTroubleshooting"),
                                                 QStringLiteral("helpShortcuts"),
                                                 {},
                                                 QStringLiteral("r2Documentation"),
                                                 QStringLiteral("dashboard"),
                                                 {},
                                                 QStringLiteral("about")});
}

// Reads everything afresh from the model on each signal, so it does not matter which signal came
// or in what order. A disabled action ignores its shortcuts too, so these conditions guard the
// keys as well as the menu entries.
void AppCommands::updateEnabled()
{
    const BrowserModel *browser = m_model->browser();
    const bool bucketOpen = browser->bucket().has_value();
    // A new bucket needs an account to belong to, so one connected account is enough, whether or
    // not a bucket is open.
    action(QStringLiteral("newBucket"))->setEnabled(!m_model->accounts()->accounts().isEmpty());
    action(QStringLiteral("newFolder"))->setEnabled(bucketOpen);
    action(QStringLiteral("uploadFiles"))->setEnabled(bucketOpen);
    action(QStringLiteral("download"))->setEnabled(browser->hasSelectedItems());
    action(QStringLiteral("back"))->setEnabled(browser->canGoBack());
    action(QStringLiteral("forward"))->setEnabled(browser->canGoForward());
    // An empty prefix means the listing is at the top of the bucket, with no folder above it.
    action(QStringLiteral("enclosingFolder"))->setEnabled(!browser->prefix().isEmpty());
    action(QStringLiteral("refresh"))->setEnabled(bucketOpen);
}

void AppCommands::openHelp(HelpTopic topic)
{
    m_windows->openHelp(topic);
}

// Picks the account the bucket will belong to: that of the current selection, or else the first in
// the list. With accounts A and B and a selection in B the sheet is for B; with nothing selected
// it is for A.
void AppCommands::newBucket()
{
    std::optional<Account> account;
    if (m_model->selection())
        account = m_model->account(m_model->selection()->accountID);
    // Also reached when there is a selection but its account ID yields no account.
    if (!account && !m_model->accounts()->accounts().isEmpty())
        account = m_model->accounts()->accounts().first();
    // With no account at all nothing happens, since the sheet cannot be made without one.
    if (account)
        m_model->setSheet(AppSheet::newBucket(*account));
}
