/*
 * Drives the settings window with key presses, mouse clicks and context-menu events, then checks
 * what reached the widgets, the stored settings, the transfer queue, the account files and the
 * keychain. A test puts the accounts or settings it needs in place first, then calls makeApp() and
 * openSettings(), so the app starts with that data already there. Scripted dialogs and file panels
 * take the place of the native ones, and the fixture keeps hold of them to answer or inspect them.
 * The home folder is shared by the whole run and cleared before each test, while the app is built
 * anew and torn down in cleanup().
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "core/accounts/keychainstore.h"
#include "core/transfers/transfermanager.h"
#include "support/readonlyfolder.h"
#include "support/testservices.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/contentview.h"
#include "ui/app/windowrouter.h"
#include "ui/model/appmodel.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/settings/accountlistitemmodel.h"
#include "ui/settings/accountspane.h"
#include "ui/settings/generalpane.h"
#include "ui/settings/settingsview.h"
#include "ui/support/heldoperation.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/scriptedfilepanels.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using Settings = QMap<QString, QString>;

namespace {

// The tests read and write these keys directly, so renaming one in the app without carrying stored
// values over shows up here as a failure.
const QString kLimitKey = QStringLiteral("maxConcurrentTransfers");
const QString kThresholdKey = QStringLiteral("multipartThresholdMB");
const QString kFolderKey = QStringLiteral("downloadFolder");

// QSettings objects for the same organization and application share their pending changes within a
// process. A value the app has just written is therefore visible through a new object here without
// a sync().
QSettings settings()
{
    return QSettings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox"));
}

// Every stored key with its text.
Settings stored()
{
    // Values are turned into text so that the result can be compared with a Settings map as a
    // whole. An extra key, a missing key or a changed value all make that comparison fail.
    QSettings store = settings();
    Settings values;
    for (const QString &key : store.allKeys())
        values.insert(key, store.value(key).toString());
    return values;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, and init() and cleanup() run around each row of that table.
class TstSettingsView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openingShowsStoredValuesClampedAndWritesNothing_data();
    void openingShowsStoredValuesClampedAndWritesNothing();
    void steppersWriteAtOnceAndStopAtTheirBounds();
    void aLowerLimitStopsNoRunningTransferAndAdmitsBelowIt();
    void downloadFolderChooseAndReset();
    void theWindowIsAsHighAsTheShownPane();
    void addAndEditAskForTheConnectSheetOverTheSettingsWindow();
    void eachWindowPresentsOnlyTheSheetsItAskedFor();
    void removeKeepsASharedKeyUntilItsLastAccountGoes();
    void aRemovalThatCannotBeSavedRaisesOneAlert();
    void aDeselectedAccountCanBeNeitherEditedNorRemoved_data();
    void aDeselectedAccountCanBeNeitherEditedNorRemoved();

private:
    // Call this after the test has stored its accounts and settings. The dialogs and panels are
    // kept as shared pointers because a test answers them while the app is using them; the URL
    // opener and the sleeper are not needed again.
    void makeApp()
    {
        m_dialogs = std::make_shared<ScriptedDialogs>();
        m_panels = std::make_shared<ScriptedFilePanels>();
        ShellServices services = testShellServices(
            m_dialogs, std::make_shared<RecordingUrlOpener>(), std::make_shared<ManualSleeper>());
        services.panels = m_panels;
        m_app = std::make_unique<CairnboxApp>(services);
    }
    // Returns null when no window or no SettingsView is found. It may be called again while the
    // window is open, as the sheet test does to get the view after pressing Add.
    SettingsView *openSettings()
    {
        m_app->windows()->open(QString::fromLatin1(WindowRouter::kSettings));
        QWidget *window = m_app->windows()->window(QString::fromLatin1(WindowRouter::kSettings));
        return window ? window->findChild<SettingsView *>() : nullptr;
    }
    // Each key click makes the box take one step of its own, so its step size and bounds apply.
    // Calling setValue() would skip the step size.
    static void press(QSpinBox *box, Qt::Key key, int times)
    {
        box->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(box, key);
    }
    // visualRect() gives viewport coordinates, so the events go to the viewport and not to the
    // list itself. The row must be scrolled into view for its centre to be hit.
    void clickRow(QListView *list, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        if (button == Qt::RightButton) {
            // A context-menu event, as a right click on the row sends.
            QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(),
                                    list->viewport()->mapToGlobal(rect.center()));
            // QTest::mouseClick() sends only press and release, which would open no context menu.
            // sendEvent() returns once the event is handled, so the menu has to be opened without
            // blocking, or chooseMenuItem() would never get its turn.
            QApplication::sendEvent(list->viewport(), &event);
        } else {
            QTest::mouseClick(list->viewport(), button, {}, rect.center());
        }
    }
    // Chooses the item of the open context menu by its text.
    static bool chooseMenuItem(const QString &text)
    {
        QMenu *menu = nullptr;
        // The popup may need some turns of the event loop to appear. The condition also stores the
        // menu, so after a successful wait the pointer is the popup seen by the last poll.
        if (!QTest::qWaitFor([&] {
                return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr;
            }))
            return false;
        // The text must match exactly, including the single ellipsis character used in the menu
        // labels. With no match the result is false and nothing is clicked.
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<UiTestHome> m_home;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::shared_ptr<ScriptedFilePanels> m_panels;
    std::unique_ptr<CairnboxApp> m_app;
    // Operations handed to the queue that end only when released. They are kept here rather than
    // in the test so that cleanup() can release them even when a check has ended the test early.
    QList<std::shared_ptr<HeldOperation>> m_held;
};

void TstSettingsView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstSettingsView::init()
{
    // Runs before each data row too, so no settings, accounts or favorites carry over from the row
    // before.
    m_home->clear();
    TestAccounts::pointS3At(TestServices::moto());
}

void TstSettingsView::cleanup()
{
    // Cleanup also runs after a failed or skipped test, when the app may not have been made yet.
    if (m_app) {
        // Cancel before releasing: a released operation frees a slot, which a transfer still
        // waiting could otherwise take. Some operations were already released by the test, so
        // release() has to tolerate a second call.
        m_app->model()->transfers()->cancelAll();
        for (const auto &held : std::as_const(m_held))
            held->release();
        // The app must not be destroyed while transfers are still running, so wait for the queue
        // to drain first.
        QTRY_COMPARE(m_app->model()->transfers()->runningCount(), 0);
    }
    m_held.clear();
    m_app.reset();
}

void TstSettingsView::openingShowsStoredValuesClampedAndWritesNothing_data()
{
    QTest::addColumn<Settings>("values");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("folder");

    // With nothing stored the defaults apply: 4 transfers, 200 MB and no fixed folder.
    QTest::newRow("fresh") << Settings{} << 4 << 200 << QStringLiteral("Ask every time");
    // 25 is cut to 10 and 5000 to 1000, the upper bounds. A folder key holding empty text counts
    // as no folder, just like a missing key.
    QTest::newRow("above the ranges") << Settings{{kLimitKey, QStringLiteral("25")},
                                                  {kThresholdKey, QStringLiteral("5000")},
                                                  {kFolderKey, QString()}}
                                      << 10 << 1000 << QStringLiteral("Ask every time");
    // 0 is raised to 1 and 10 to 50, the lower bounds. A folder outside the home folder is shown
    // in full.
    QTest::newRow("below the ranges") << Settings{{kLimitKey, QStringLiteral("0")},
                                                  {kThresholdKey, QStringLiteral("10")},
                                                  {kFolderKey, QStringLiteral("/mnt/archive")}}
                                      << 1 << 50 << QStringLiteral("/mnt/archive");
    // Text that is not a whole number gives the default, not a clamped value. If "2.5" were read
    // as 2, the threshold would show 50 instead of 200.
    QTest::newRow("not integers") << Settings{{kLimitKey, QStringLiteral("four")},
                                              {kThresholdKey, QStringLiteral("2.5")}}
                                  << 4 << 200 << QStringLiteral("Ask every time");
}

void TstSettingsView::openingShowsStoredValuesClampedAndWritesNothing()
{
    // The alias is needed here: the comma in QMap<QString, QString> would split the macro's
    // arguments.
    QFETCH(Settings, values);
    QFETCH(int, limit);
    QFETCH(int, threshold);
    QFETCH(QString, folder);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        settings().setValue(value.key(), value.value());

    makeApp();
    SettingsView *view = openSettings();
    QVERIFY(view);
    // Tab 0 is the accounts pane and tab 1 the general pane. The pane has to be the shown one,
    // because isVisible() below is false for a button on a hidden tab whatever its own state.
    view->tabs()->setCurrentIndex(1);
    GeneralPane *pane = view->generalPane();
    QCOMPARE(pane->concurrentTransfers()->value(), limit);
    QCOMPARE(pane->multipartThreshold()->value(), threshold);
    QCOMPARE(pane->multipartThreshold()->text(),
             QString::number(threshold) + QStringLiteral(" MB"));
    QCOMPARE(pane->downloadFolderLabel()->text(), folder);
    QCOMPARE(pane->resetButton()->isVisible(), !values.value(kFolderKey).isEmpty());
    // The store must still hold "25" where the box shows 10. Filling a spin box emits
    // valueChanged, so a pane that saved on that signal while loading would overwrite the stored
    // text and fail here.
    QCOMPARE(stored(), values);
}

void TstSettingsView::steppersWriteAtOnceAndStopAtTheirBounds()
{
    makeApp();
    SettingsView *view = openSettings();
    view->tabs()->setCurrentIndex(1);
    GeneralPane *pane = view->generalPane();

    // One step from the default 4 gives 5, which must reach both the store and the running queue
    // without an Apply or a restart.
    press(pane->concurrentTransfers(), Qt::Key_Up, 1);
    QCOMPARE(settings().value(kLimitKey).toString(), QStringLiteral("5"));
    QCOMPARE(m_app->model()->transfers()->maxConcurrent(), 5);
    // 5 plus 8 steps would be 13, so the box stops at 10. Twelve steps down from there would pass
    // zero and stop at 1.
    press(pane->concurrentTransfers(), Qt::Key_Up, 8);
    QCOMPARE(pane->concurrentTransfers()->value(), 10);
    QCOMPARE(settings().value(kLimitKey).toString(), QStringLiteral("10"));
    press(pane->concurrentTransfers(), Qt::Key_Down, 12);
    QCOMPARE(settings().value(kLimitKey).toString(), QStringLiteral("1"));
    QCOMPARE(m_app->model()->transfers()->maxConcurrent(), 1);

    // The threshold moves in steps of 50: 200 becomes 250. Twenty more steps would reach 1250 and
    // stop at 1000, and thirty down from there stop at 50.
    press(pane->multipartThreshold(), Qt::Key_Up, 1);
    QCOMPARE(settings().value(kThresholdKey).toString(), QStringLiteral("250"));
    press(pane->multipartThreshold(), Qt::Key_Up, 20);
    QCOMPARE(pane->multipartThreshold()->text(), QStringLiteral("1000 MB"));
    QCOMPARE(settings().value(kThresholdKey).toString(), QStringLiteral("1000"));
    press(pane->multipartThreshold(), Qt::Key_Down, 30);
    QCOMPARE(settings().value(kThresholdKey).toString(), QStringLiteral("50"));

    // A value written elsewhere shows the next time the pane is shown.
    settings().setValue(kThresholdKey, QStringLiteral("300"));
    // The general pane is already on show, so it has to be left and entered again before it reads
    // the store anew.
    view->tabs()->setCurrentIndex(0);
    view->tabs()->setCurrentIndex(1);
    QCOMPARE(pane->multipartThreshold()->value(), 300);
}

void TstSettingsView::aLowerLimitStopsNoRunningTransferAndAdmitsBelowIt()
{
    makeApp();
    TransferManager *queue = m_app->model()->transfers();
    QList<std::shared_ptr<Transfer>> transfers;
    for (int i = 0; i < 8; ++i) {
        // A held operation does not finish by itself, so the number of running transfers changes
        // only when the test releases one or moves the limit.
        m_held.append(std::make_shared<HeldOperation>());
        transfers.append(queue->enqueue(Transfer::Kind::Upload, QStringLiteral("f"),
                                        QStringLiteral("b/f"), 1, m_held.last()->operation()));
    }
    // With the default limit of 4, transfers 0 to 3 run and 4 to 7 wait.
    QTRY_COMPARE(queue->runningCount(), 4);

    SettingsView *view = openSettings();
    view->tabs()->setCurrentIndex(1);
    press(view->generalPane()->concurrentTransfers(), Qt::Key_Down, 2);
    QCOMPARE(queue->maxConcurrent(), 2);
    // The expected result is that nothing changes, so there is no event to wait for. The pause
    // gives a wrongly stopped transfer time to show.
    QTest::qWait(50);
    QCOMPARE(queue->runningCount(), 4);
    // Two releases bring 4 running transfers down to 2. That equals the new limit, so there is
    // still no free slot and transfer 4 must stay queued.
    m_held.at(0)->release();
    m_held.at(1)->release();
    QTRY_COMPARE(queue->runningCount(), 2);
    QTest::qWait(50);
    QCOMPARE(transfers.at(4)->state(), TransferState::queued());
    // Now only transfer 3 is running, one below the limit, so transfer 4 starts and transfer 5
    // keeps waiting.
    m_held.at(2)->release();
    QTRY_COMPARE(transfers.at(4)->state(), TransferState::running());
    QCOMPARE(transfers.at(5)->state(), TransferState::queued());
    QCOMPARE(queue->runningCount(), 2);

    // Raising the limit from 2 to 4 fills both new slots at once: 3 and 4 go on, 5 and 6 start,
    // and 7 is still queued.
    press(view->generalPane()->concurrentTransfers(), Qt::Key_Up, 2);
    QTRY_COMPARE(queue->runningCount(), 4);
    QCOMPARE(transfers.at(6)->state(), TransferState::running());
}

void TstSettingsView::downloadFolderChooseAndReset()
{
    makeApp();
    SettingsView *view = openSettings();
    view->tabs()->setCurrentIndex(1);
    GeneralPane *pane = view->generalPane();
    QVERIFY(pane->resetButton()->isHidden());

    const QString home = QDir::homePath();
    QTest::mouseClick(pane->chooseButton(), Qt::LeftButton);
    QVERIFY(m_panels->panelOpen());
    // The trailing slash is dropped before storing. The store keeps the full path, and only the
    // label shortens the home folder to "~".
    m_panels->pick({home + QStringLiteral("/Downloads/R2/")});
    QCOMPARE(settings().value(kFolderKey).toString(), home + QStringLiteral("/Downloads/R2"));
    QCOMPARE(pane->downloadFolderLabel()->text(), QStringLiteral("~/Downloads/R2"));
    QVERIFY(pane->resetButton()->isVisible());

    // Cancelled: the folder stays; the panel started in it.
    QTest::mouseClick(pane->chooseButton(), Qt::LeftButton);
    m_panels->cancel();
    QCOMPARE(m_panels->startFolders().last(), home + QStringLiteral("/Downloads/R2"));
    QCOMPARE(settings().value(kFolderKey).toString(), home + QStringLiteral("/Downloads/R2"));

    QTest::mouseClick(pane->chooseButton(), Qt::LeftButton);
    m_panels->pick({QStringLiteral("/media/usb/R2")});
    QCOMPARE(pane->downloadFolderLabel()->text(), QStringLiteral("/media/usb/R2"));
    // The home folder is shortened only as a whole path component. With a home of /home/u, the
    // path /home/uward/x begins with the same characters but is not inside it, so it stays as it
    // is.
    QCOMPARE(GeneralPane::shownFolder(home), QStringLiteral("~"));
    QCOMPARE(GeneralPane::shownFolder(home + QStringLiteral("ward/x")),
             home + QStringLiteral("ward/x"));

    QTest::mouseClick(pane->resetButton(), Qt::LeftButton);
    QCOMPARE(pane->downloadFolderLabel()->text(), QStringLiteral("Ask every time"));
    QVERIFY(pane->resetButton()->isHidden());
    // Reset stores empty text and leaves the key in place. The comparison below would also pass
    // for a missing key, so contains() is checked separately.
    QVERIFY(settings().contains(kFolderKey));
    QCOMPARE(settings().value(kFolderKey).toString(), QString());
}

void TstSettingsView::theWindowIsAsHighAsTheShownPane()
{
    makeApp();
    SettingsView *view = openSettings();
    QWidget *window = view->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->width(), SettingsView::kWidth);
    // The height is read after the window is exposed, when its first layout is done. The later
    // checks poll because the resize may follow the tab change by some turns of the event loop.
    const int accountsHeight = window->height();
    view->tabs()->setCurrentIndex(1);
    QTRY_VERIFY(window->height() < accountsHeight);
    view->tabs()->setCurrentIndex(0);
    QTRY_COMPARE(window->height(), accountsHeight);
}

void TstSettingsView::addAndEditAskForTheConnectSheetOverTheSettingsWindow()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeApp();
    // The main window is shown too, so that finding no sheet on it below is a real result and not
    // merely the effect of a window that never appeared.
    m_app->show();
    AccountsPane *pane = openSettings()->accountsPane();
    QVERIFY(!pane->editButton()->isEnabled());
    QVERIFY(!pane->removeButton()->isEnabled());

    QTest::mouseClick(pane->addButton(), Qt::LeftButton);
    // The pane only sets the sheet on the model; the windows present it from there. The origin is
    // part of the comparison, since it decides which window does so.
    QCOMPARE(m_app->model()->sheet(),
             AppSheet::connectAccount(std::nullopt).askedFrom(AppSheet::Origin::Settings));
    SettingsView *view = openSettings();
    QVERIFY(view->sheet());
    QCOMPARE(view->sheet()->parentWidget(), view->window());
    QCOMPARE(qobject_cast<ConnectAccountSheet *>(view->sheet())->title()->text(),
             QStringLiteral("Connect R2 Account"));
    QVERIFY(!m_app->contentView()->sheet());
    // Dismissing the dialog must clear the model's sheet as well, or the model would go on
    // reporting a sheet that is no longer open.
    view->sheet()->reject();
    QCOMPARE(m_app->model()->sheet(), std::nullopt);
    QVERIFY(!view->sheet());

    clickRow(pane->list(), 0);
    QVERIFY(pane->editButton()->isEnabled());
    QTest::mouseClick(pane->editButton(), Qt::LeftButton);
    QCOMPARE(m_app->model()->sheet(),
             AppSheet::connectAccount(work).askedFrom(AppSheet::Origin::Settings));
    QCOMPARE(qobject_cast<ConnectAccountSheet *>(view->sheet())->title()->text(),
             QStringLiteral("Edit Account"));
    // The sheet has to carry the account itself, not just the edit title, so that saving changes
    // that account.
    QCOMPARE(qobject_cast<ConnectAccountSheet *>(view->sheet())->existing(), work);
    view->sheet()->reject();

    clickRow(pane->list(), 0, Qt::RightButton);
    QVERIFY(chooseMenuItem(QStringLiteral("Edit\u2026")));
    QCOMPARE(m_app->model()->sheet(),
             AppSheet::connectAccount(work).askedFrom(AppSheet::Origin::Settings));
}

void TstSettingsView::eachWindowPresentsOnlyTheSheetsItAskedFor()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeApp();
    m_app->show();
    SettingsView *view = openSettings();

    // No origin is named, so the request belongs to the main window.
    m_app->model()->setSheet(AppSheet::newBucket(work));
    QVERIFY(m_app->contentView()->sheet());
    QVERIFY(!view->sheet());

    // The same connect sheet asked for by the main window opens there only.
    m_app->model()->setSheet(AppSheet::connectAccount(std::nullopt));
    QVERIFY(m_app->contentView()->sheet());
    QVERIFY(!view->sheet());
    // This differs from the sheet already set only in its origin. A comparison of sheets that left
    // the origin out would see no change, and the sheet would stay on the main window.
    m_app->model()->setSheet(
        AppSheet::connectAccount(std::nullopt).askedFrom(AppSheet::Origin::Settings));
    QVERIFY(!m_app->contentView()->sheet());
    QVERIFY(view->sheet());

    // The settings window never shows an empty sheet for a kind it cannot ask for.
    m_app->model()->setSheet(AppSheet::newFolder().askedFrom(AppSheet::Origin::Settings));
    QVERIFY(!view->sheet());
    QVERIFY(!m_app->contentView()->sheet());
}

void TstSettingsView::removeKeepsASharedKeyUntilItsLastAccountGoes()
{
    const Account first = TestAccounts::connect(QStringLiteral("First"));
    // Same account and access key as the first one, so both depend on a single keychain entry,
    // while each has its own id.
    const Account shared(QStringLiteral("Shared key (EU)"), first.accountID, first.accessKeyID,
                         R2Jurisdiction::Eu);
    const Account other = TestAccounts::connect(QStringLiteral("Other"));
    {
        // Stored before the app is made, so the app loads all three accounts. The rows follow the
        // order of adding: First, Other, Shared key.
        AccountStore store;
        store.add(shared, QStringLiteral("test-secret"));
    }
    makeApp();
    AccountsPane *pane = openSettings()->accountsPane();
    QListView *list = pane->list();
    // The rows follow the store through adds and removals as an item model must.
    QAbstractItemModelTester tester(list->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(list->model()->index(2, 0).data(AccountListItemModel::kDetailRole).toString(),
             shared.accountID + QStringLiteral(" \u00B7 ") + shared.accessKeyID);

    clickRow(list, 0);
    // At once, without a confirmation.
    QTest::mouseClick(pane->removeButton(), Qt::LeftButton);
    QVERIFY(!m_dialogs->confirmationOpen());
    QCOMPARE(list->model()->rowCount(), 2);
    QVERIFY(!m_app->model()->account(first.id));
    // The key stays for the account that still uses it.
    QCOMPARE(KeychainStore::loadSecret(first.accessKeyID), QStringLiteral("test-secret"));
    // The selection is dropped and does not pass to the next row, so a second click on Remove
    // cannot take another account with it.
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QVERIFY(!pane->editButton()->isEnabled());
    QVERIFY(!pane->removeButton()->isEnabled());

    // "Remove…" on another row leaves the selected one selected.
    clickRow(list, 1);
    QCOMPARE(pane->selectedAccount(), shared);
    clickRow(list, 0, Qt::RightButton);
    QVERIFY(chooseMenuItem(QStringLiteral("Remove\u2026")));
    QVERIFY(!m_app->model()->account(other.id));
    // No other account uses this key, so its secret goes with the account, and loading it throws.
    QVERIFY_THROWS_EXCEPTION(std::exception, KeychainStore::loadSecret(other.accessKeyID));
    QCOMPARE(pane->selectedAccount(), shared);
    // The selected account moves from row 1 to row 0 and stays selected. The model has to announce
    // the single row removed, because a model reset would clear the selection.
    QVERIFY(list->selectionModel()->isRowSelected(0));

    // This is the last account using the first key, so now the secret is deleted too.
    QTest::mouseClick(pane->removeButton(), Qt::LeftButton);
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY_THROWS_EXCEPTION(std::exception, KeychainStore::loadSecret(first.accessKeyID));
    QVERIFY(pane->addButton()->isEnabled());
}

void TstSettingsView::aRemovalThatCannotBeSavedRaisesOneAlert()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    // Gives the removal a second file to change, so that two saves fail and not one.
    FavoritesStore(FavoritesStore::storagePath())
        .add(work.id, QStringLiteral("photos"), QString(), QStringLiteral("photos"));
    // Made after the account and the favorite are written, since those writes need the folder to
    // be writable. Where the folder cannot be made read-only the test is skipped with the reason,
    // as the save would succeed.
    ReadOnlyFolder folder(m_home->dataFolder());
    if (!folder.isActive())
        QSKIP(qPrintable(folder.failure()));
    makeApp();
    AccountsPane *pane = openSettings()->accountsPane();
    QVERIFY(QTest::qWaitForWindowExposed(pane->window()));
    clickRow(pane->list(), 0);
    QTest::mouseClick(pane->removeButton(), Qt::LeftButton);

    // Neither file could be written: one alert says so, over the main window.
    QTRY_VERIFY(m_dialogs->alertOpen());
    QCOMPARE(m_dialogs->shown().size(), 1);
    QCOMPARE(m_dialogs->shown().first().text,
             QStringLiteral("The account list couldn\u2019t be saved: Permission denied."));
    // The account is gone for the run, with its favorite; the files still hold both.
    QCOMPARE(pane->list()->model()->rowCount(), 0);
    QVERIFY(m_app->model()->favorites()->favorites().isEmpty());
    // New stores are built here so that the check sees what the files hold and not the lists the
    // app has in memory.
    QCOMPARE(AccountStore().accounts(), QList<Account>{work});
    QCOMPARE(FavoritesStore().favorites().size(), 1);
}

void TstSettingsView::aDeselectedAccountCanBeNeitherEditedNorRemoved_data()
{
    QTest::addColumn<bool>("below");
    QTest::newRow("ctrl-click on the row") << false;
    QTest::newRow("click below the rows") << true;
}

void TstSettingsView::aDeselectedAccountCanBeNeitherEditedNorRemoved()
{
    QFETCH(bool, below);
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeApp();
    AccountsPane *pane = openSettings()->accountsPane();
    QListView *list = pane->list();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    clickRow(list, 0);
    QVERIFY(pane->removeButton()->isEnabled());

    const QRect row = list->visualRect(list->model()->index(0, 0));
    if (below) {
        // The click must land under the row but still inside the viewport. For a row 40 high, a
        // point 40 below its centre is about 20 below its bottom edge, the margin checked here.
        QVERIFY(row.bottom() + 20 < list->viewport()->height());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center() + QPoint(0, 40));
    } else {
        // Ctrl-click on a selected row toggles it off.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    }
    // Qt keeps the current index apart from the selection, so the row may still be current after
    // either click. The pane has to go by the selection, or it would still act on this account.
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(pane->selectedAccount(), std::nullopt);
    QVERIFY(!pane->editButton()->isEnabled());
    QVERIFY(!pane->removeButton()->isEnabled());
    // Clicks on the disabled buttons must have no effect: the account, its secret and the empty
    // sheet state are all checked afterwards.
    QTest::mouseClick(pane->removeButton(), Qt::LeftButton);
    QTest::mouseClick(pane->editButton(), Qt::LeftButton);
    QCOMPARE(m_app->model()->account(work.id), work);
    QCOMPARE(KeychainStore::loadSecret(work.accessKeyID), QStringLiteral("test-secret"));
    QCOMPARE(m_app->model()->sheet(), std::nullopt);
}

// QTEST_MAIN supplies main() with an application object. The moc include has to follow the class,
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstSettingsView)
#include "tst_settingsview.moc"
