/*
 * Tests how transfers are shown: the texts and symbols of a single transfer, the list view with
 * its row and toolbar actions, the batching of progress signals, and the bar in the main window.
 * Tests put small operations on a real transfer queue: some end at once, some throw, and held ones
 * run until they are released or cancelled, so a test can look at a chosen mix of states. Most use
 * the model that init() makes for each function; the two that start a whole application use that
 * application's queue instead. Operations end asynchronously, so their results are polled for,
 * while effects that must be immediate are compared without waiting.
 */
#include "core/error.h"
#include "core/transfers/transfermanager.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/contentview.h"
#include "ui/app/windowrouter.h"
#include "ui/common/placeholderview.h"
#include "ui/common/plaintext.h"
#include "ui/model/appmodel.h"
#include "ui/support/heldoperation.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"
#include "ui/transfers/transferdelegate.h"
#include "ui/transfers/transferlistitemmodel.h"
#include "ui/transfers/transfersbar.h"
#include "ui/transfers/transfersview.h"
#include "ui/transfers/transfertexts.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

using Phase = TransferState::Phase;

class TstTransfersView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs the two by name: statusTexts() runs once for each row that statusTexts_data()
    // adds.
    void statusTexts_data();
    void statusTexts();
    void withoutTransfersThePlaceholderShowsAndNothingIsEnabled();
    void rowsShowEveryStateNewestFirstAndCancelClearAndCancelAllWork();
    void progressIsGatheredButAStateChangeShowsAtOnce();
    void theBarShowsTheEarliestActiveTransferAndCountsFromTwo();
    void theBarShowsWhileTransfersAreActiveAndShowAllOpensTheWindow();
    void aFailureKeepsTheBarUntilTheTransfersWindowIsSeenOrCleared();
    void aFailedRowGivesItsWholeMessageToReadAndCopy();

private:
    // The total defaults to 5,000,000 bytes, which is the "5 MB" in the texts the tests expect.
    std::shared_ptr<Transfer> enqueue(const QString &name, TransferManager::Operation operation,
                                      Transfer::Kind kind = Transfer::Kind::Upload,
                                      qint64 total = 5'000'000)
    {
        return m_model->transfers()->enqueue(kind, name, QStringLiteral("bucket/") + name, total,
                                             std::move(operation));
    }
    // Enqueues a transfer that stays active until its operation is released or it is cancelled.
    // Once it has started it reports `done` bytes, so a test that waits for that number of
    // transferred bytes knows the operation is really running.
    std::shared_ptr<Transfer> enqueueHeld(const QString &name, qint64 done = 0)
    {
        m_held.append(std::make_shared<HeldOperation>());
        return enqueue(name, m_held.last()->operation(done, 5'000'000));
    }
    // Clicks the toolbar button that stands for the action instead of triggering the action, so
    // the test also covers its place in the toolbar. The action's parent must be the widget that
    // contains the toolbar, as the toolbar is looked up from there.
    static void click(QAction *action)
    {
        auto *bar = action->parent()->findChild<QToolBar *>();
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }

    // The message is captured by value because the operation runs later, after this function's
    // argument may be gone. Throwing is what turns the transfer into a failed one, with this text
    // as its failure message.
    std::shared_ptr<Transfer> enqueueFailing(const QString &name, const QString &message)
    {
        return enqueue(name, [message](std::stop_token, auto) { throw CairnboxError(message); });
    }

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<AppModel> m_model;
    // One recorder for all the test functions, passed to the views as a raw pointer. As a member
    // it outlives every view, since those are locals of the tests.
    RecordingClipboard m_clipboard;
    // Kept so that cleanup() can release every operation a test left waiting, even when that test
    // stopped early at a failed check.
    QList<std::shared_ptr<HeldOperation>> m_held;
};

void TstTransfersView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
    // The expected texts have a decimal point, as in "1.2 MB", so the locale is fixed rather than
    // taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstTransfersView::init()
{
    // The files and settings are removed before the model is made, so the model cannot start from
    // what the previous test function wrote.
    m_home->clear();
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
}

void TstTransfersView::cleanup()
{
    // Cancelling everything first also ends the waiting transfers, so none of them starts when a
    // running one gives up its place. Releasing the held operations then leaves none of them
    // blocked, and the model is destroyed only after the running count has reached zero.
    m_model->transfers()->cancelAll();
    for (const auto &held : std::as_const(m_held))
        held->release();
    QTRY_COMPARE(m_model->transfers()->runningCount(), 0);
    m_held.clear();
    m_model.reset();
}

void TstTransfersView::statusTexts_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<bool>("withSpeed");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<Symbol>("symbol");

    // Phase and kind travel through the table as int and are cast back in statusTexts(). The texts
    // are decoded as UTF-8 because some contain an ellipsis or a long dash.
    const auto row = [](const char *name, Phase phase, Transfer::Kind kind, qint64 done,
                        bool withSpeed, const char *status, const char *progress, Symbol symbol) {
        QTest::newRow(name) << int(phase) << int(kind) << done << withSpeed
                            << QString::fromUtf8(status) << QString::fromUtf8(progress) << symbol;
    };
    row("queued", Phase::Queued, Transfer::Kind::Upload, 0, false, "Waiting…", "Zero KB of 5 MB",
        Symbol::ArrowUpCircle);
    row("running, no speed yet", Phase::Running, Transfer::Kind::Download, 1'200'000, false,
        "1.2 MB of 5 MB", "1.2 MB of 5 MB", Symbol::ArrowDownCircle);
    // The speed comes from two updates one second apart: 1,000,000 bytes in 1 s gives "1 MB/s".
    row("running with speed", Phase::Running, Transfer::Kind::Upload, 1'000'000, true,
        "1 MB of 5 MB — 1 MB/s", "1 MB of 5 MB — 1 MB/s", Symbol::ArrowUpCircle);
    row("completed", Phase::Completed, Transfer::Kind::Download, 5'000'000, false, "5 MB",
        "5 MB of 5 MB", Symbol::CheckmarkCircle);
    // The two texts part ways here. The status is just the word, while the progress text keeps the
    // bytes and the speed reached before the cancellation: 2,000,000 bytes in 1 s, so "2 MB/s".
    row("cancelled", Phase::Cancelled, Transfer::Kind::Upload, 2'000'000, true, "Cancelled",
        "2 MB of 5 MB — 2 MB/s", Symbol::SlashCircle);
    row("failed", Phase::Failed, Transfer::Kind::Upload, 0, false, "Access Denied",
        "Zero KB of 5 MB", Symbol::ExclamationmarkCircle);
}

void TstTransfersView::statusTexts()
{
    QFETCH(int, phase);
    QFETCH(int, kind);
    QFETCH(qint64, done);
    QFETCH(bool, withSpeed);
    QFETCH(QString, status);
    QFETCH(QString, progress);
    QFETCH(Symbol, symbol);

    Transfer transfer(Transfer::Kind(kind), QStringLiteral("f"), QStringLiteral("b/f"), 5'000'000);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // A speed needs two samples, so the first update sets zero bytes at `start` and the second
    // sets `done` one second later. The times are passed in, so nothing has to wait. Without a
    // speed there is a single sample, or none when `done` is zero.
    if (withSpeed) {
        transfer.updateProgress(0, 0, start);
        transfer.updateProgress(done, 0, start.addSecs(1));
    } else if (done > 0) {
        transfer.updateProgress(done, 0, start);
    }
    // Indexed by the phase number from the table, so the order here has to follow the order of the
    // enumerators in TransferState::Phase.
    const TransferState states[] = {
        TransferState::queued(), TransferState::running(), TransferState::completed(),
        TransferState::failed(QStringLiteral("Access Denied")), TransferState::cancelled()};
    transfer.setState(states[phase]);
    QCOMPARE(TransferTexts::statusText(transfer), status);
    QCOMPARE(TransferTexts::progressText(transfer), progress);
    QCOMPARE(TransferTexts::stateSymbol(transfer), symbol);
}

void TstTransfersView::withoutTransfersThePlaceholderShowsAndNothingIsEnabled()
{
    TransfersView view(m_model->transfers(), &m_clipboard);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.placeholder());
    QVERIFY(view.placeholder()->isVisible());
    QCOMPARE(view.placeholder()->title(), QStringLiteral("No Transfers"));
    QCOMPARE(view.placeholder()->description(),
             QStringLiteral("Uploads and downloads will appear here."));
    QVERIFY(!view.clearFinishedAction()->isEnabled());
    QVERIFY(!view.cancelAllAction()->isEnabled());
}

void TstTransfersView::rowsShowEveryStateNewestFirstAndCancelClearAndCancelAllWork()
{
    TransfersView view(m_model->transfers(), &m_clipboard);
    // Watches the row model during the whole test and reports a broken insertion, removal or index
    // as a test failure.
    QAbstractItemModelTester tester(view.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    view.resize(480, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // With one place in the queue the transfers run strictly one after another. Once the second
    // has failed, the first must have ended as well, and of the three held ones only the first can
    // start while the other two wait.
    m_model->transfers()->setMaxConcurrent(1);
    const auto completed = enqueue(QStringLiteral("done.txt"), [](std::stop_token, auto) {});
    const auto failed = enqueue(QStringLiteral("denied.txt"), [](std::stop_token, auto) {
        throw CairnboxError(QStringLiteral("Access Denied"));
    });
    QTRY_COMPARE(failed->state().phase, Phase::Failed);
    const auto running = enqueueHeld(QStringLiteral("big.iso"), 1'200'000);
    const auto waiting = enqueueHeld(QStringLiteral("later.txt"));
    const auto other = enqueueHeld(QStringLiteral("other.txt"));
    QTRY_COMPARE(running->transferredBytes(), 1'200'000);
    QCOMPARE(waiting->state(), TransferState::queued());
    QCOMPARE(completed->state(), TransferState::completed());

    // With rows to show, the placeholder no longer exists: placeholder() returns null.
    QVERIFY(!view.placeholder());
    QListView *list = view.list();
    QCOMPARE(view.rows()->rowCount(), 5);
    // The reverse of the order of enqueueing. The row numbers used below follow from it: 0 is
    // other.txt, 1 later.txt, 2 big.iso, 3 denied.txt and 4 done.txt.
    const QList<Transfer *> newestFirst{other.get(), waiting.get(), running.get(), failed.get(),
                                        completed.get()};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(view.rows()->transfer(view.rows()->index(row)), newestFirst.at(row));
    QVERIFY(view.clearFinishedAction()->isEnabled());
    QVERIFY(view.cancelAllAction()->isEnabled());

    // The cancel button of the waiting row: it ends cancelled without running.
    const QRect waitingRow = list->visualRect(view.rows()->index(1));
    // The delegate paints the button, so there is no widget to click. The click goes to the
    // viewport, at the place the delegate computes from the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      TransferDelegate::cancelButtonRect(waitingRow).center());
    QCOMPARE(waiting->state(), TransferState::cancelled());
    QCOMPARE(running->state(), TransferState::running());
    // A finished row has no button: a click there changes nothing.
    const QRect failedRow = list->visualRect(view.rows()->index(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      TransferDelegate::cancelButtonRect(failedRow).center());
    QCOMPARE(failed->state().phase, Phase::Failed);

    // Reaches both kinds of active transfer: big.iso is running and other.txt still waits. With
    // all five now ended, the two toolbar actions swap: nothing is left to cancel, but there is
    // something to clear.
    click(view.cancelAllAction());
    QCOMPARE(running->state(), TransferState::cancelled());
    QCOMPARE(other->state(), TransferState::cancelled());
    QVERIFY(!view.cancelAllAction()->isEnabled());
    QVERIFY(view.clearFinishedAction()->isEnabled());

    click(view.clearFinishedAction());
    QVERIFY(m_model->transfers()->transfers().isEmpty());
    QVERIFY(view.placeholder());
    QVERIFY(!view.clearFinishedAction()->isEnabled());

    // "Clear Finished" keeps the active ones.
    const auto again = enqueueHeld(QStringLiteral("again.txt"));
    // The single place is taken by again.txt, so quick.txt waits at index 1 of the queue's own
    // list, which runs oldest first, unlike the view. It adds nothing to m_held, so m_held.last()
    // is still the operation of again.txt; releasing that lets both finish.
    enqueue(QStringLiteral("quick.txt"), [](std::stop_token, auto) {});
    QTRY_COMPARE(again->state(), TransferState::running());
    QTRY_COMPARE(m_model->transfers()->transfers().at(1)->state(), TransferState::queued());
    m_held.last()->release();
    QTRY_COMPARE(m_model->transfers()->activeCount(), 0);
    enqueueHeld(QStringLiteral("kept.txt"));
    QTRY_COMPARE(m_model->transfers()->runningCount(), 1);
    // At this point two transfers have completed and kept.txt is running, so exactly one row may
    // remain.
    click(view.clearFinishedAction());
    QCOMPARE(view.rows()->rowCount(), 1);
    QCOMPARE(view.rows()->data(view.rows()->index(0), Qt::DisplayRole).toString(),
             QStringLiteral("kept.txt"));
}

void TstTransfersView::progressIsGatheredButAStateChangeShowsAtOnce()
{
    TransferListItemModel rows(m_model->transfers());
    const auto running = enqueueHeld(QStringLiteral("big.iso"));
    QTRY_COMPARE(running->state(), TransferState::running());
    // The spy is made only after the transfer has started, so the change from queued to running is
    // not counted.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    for (qint64 done = 1; done <= 500; ++done)
        running->updateProgress(done * 1000, 0);
    // The loop above never gave the event loop a turn, and none of the 500 updates emitted a
    // signal by itself. The next line lets events run and expects one dataChanged to stand for all
    // of them.
    QCOMPARE(changed.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 300);
    QCOMPARE(changed.first().first().value<QModelIndex>().row(), 0);

    running->cancel();
    // A change of state is not held back: the second signal is there as soon as cancel() returns.
    QCOMPARE(changed.size(), 2);
}

void TstTransfersView::theBarShowsTheEarliestActiveTransferAndCountsFromTwo()
{
    TransfersBar bar(m_model->transfers());
    bar.show();
    // One place keeps the second and third transfers waiting, which shows later that the bar
    // counts waiting transfers as active too.
    m_model->transfers()->setMaxConcurrent(1);
    const auto first = enqueueHeld(QStringLiteral("first.bin"), 2'500'000);
    QTRY_COMPARE(first->transferredBytes(), 2'500'000);
    QCOMPARE(bar.nameLabel()->text(), QStringLiteral("first.bin"));
    // Progress shows within a tenth of a second.
    QTRY_COMPARE_WITH_TIMEOUT(bar.progressLabel()->text(), QStringLiteral("2.5 MB of 5 MB"), 300);
    // Half of the total, 2,500,000 of 5,000,000 bytes, has to read as 500, so the bar counts in
    // thousandths.
    QCOMPARE(bar.progressBar()->value(), 500);
    QVERIFY(bar.countLabel()->isHidden());

    const auto second = enqueueHeld(QStringLiteral("second.bin"));
    enqueueHeld(QStringLiteral("third.bin"));
    // One running and two waiting make three. The name stays that of the first, because newer
    // transfers do not displace an earlier active one.
    QCOMPARE(bar.countLabel()->text(), QStringLiteral("3 transfers"));
    QVERIFY(!bar.countLabel()->isHidden());
    QCOMPARE(bar.nameLabel()->text(), QStringLiteral("first.bin"));

    // The next earliest active one, though still waiting: its count is zero.
    first->cancel();
    QCOMPARE(bar.nameLabel()->text(), QStringLiteral("second.bin"));
    QCOMPARE(bar.progressLabel()->text(), QStringLiteral("Zero KB of 5 MB"));
    QCOMPARE(bar.countLabel()->text(), QStringLiteral("2 transfers"));
    second->cancel();
    // Only third.bin is still active, and a single transfer is shown without a count.
    QVERIFY(bar.countLabel()->isHidden());
}

void TstTransfersView::theBarShowsWhileTransfersAreActiveAndShowAllOpensTheWindow()
{
    // The application has a model of its own, so the one from init() goes first and the two are
    // not alive together over the same account file and settings.
    m_model.reset();
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(),
                                      std::make_shared<RecordingUrlOpener>(),
                                      std::make_shared<ManualSleeper>()));
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
    TransfersBar *bar = app.contentView()->transfersBar();
    QVERIFY(!bar->isVisible());

    HeldOperation held;
    const auto transfer =
        app.model()->transfers()->enqueue(Transfer::Kind::Download, QStringLiteral("a.bin"),
                                          QStringLiteral("bucket/a.bin"), 10, held.operation());
    // Checked without waiting: the bar has to appear as soon as the transfer is enqueued, whether
    // or not it has started.
    QVERIFY(bar->isVisible());
    QTest::mouseClick(bar->showAllButton(), Qt::LeftButton);
    QWidget *window = app.windows()->window(QString::fromLatin1(WindowRouter::kTransfers));
    QVERIFY(window && window->isVisible());

    held.release();
    QTRY_COMPARE(transfer->state(), TransferState::completed());
    QVERIFY(!bar->isVisible());
    // Puts back a model for cleanup(), which uses m_model without checking it.
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
}

void TstTransfersView::aFailureKeepsTheBarUntilTheTransfersWindowIsSeenOrCleared()
{
    m_model.reset();
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(),
                                      std::make_shared<RecordingUrlOpener>(),
                                      std::make_shared<ManualSleeper>()));
    app.show();
    app.mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));
    TransferManager *queue = app.model()->transfers();
    TransfersBar *bar = app.contentView()->transfersBar();
    // Enqueues a transfer that fails and waits until it has. A timeout in the macro returns from
    // this lambda only; the test function goes on to its next check.
    const auto fail = [queue](const QString &name) {
        const auto failed =
            queue->enqueue(Transfer::Kind::Upload, name, u"b/"_s + name, 10,
                           [](std::stop_token, auto) { throw CairnboxError(u"Access Denied"_s); });
        QTRY_COMPARE(failed->state().phase, Phase::Failed);
    };

    // Nothing is active any more, but the failure stays in sight, alone in the bar.
    fail(u"a.txt"_s);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->failuresLabel()->text(), u"1 transfer failed"_s);
    QVERIFY(bar->failuresLabel()->isVisible());
    QVERIFY(!bar->nameLabel()->isVisible());
    QVERIFY(!bar->progressBar()->isVisible());
    QVERIFY(!bar->countLabel()->isVisible());

    // Beside an active transfer, with the count of failures so far.
    HeldOperation held;
    const auto running = queue->enqueue(Transfer::Kind::Download, u"big.iso"_s, u"b/big.iso"_s, 10,
                                        held.operation());
    // The held transfer keeps its place in the queue, so this one can fail only if the queue runs
    // at least two at a time. The test leaves the limit at its default and relies on that.
    fail(u"b.txt"_s);
    QCOMPARE(bar->nameLabel()->text(), u"big.iso"_s);
    QVERIFY(bar->nameLabel()->isVisible());
    QCOMPARE(bar->failuresLabel()->text(), u"2 transfers failed"_s);

    // "Show All" shows them: the bar goes with the last active transfer.
    QTest::mouseClick(bar->showAllButton(), Qt::LeftButton);
    QWidget *window = app.windows()->window(QString::fromLatin1(WindowRouter::kTransfers));
    QVERIFY(window && window->isVisible());
    // Opening the window counts as seeing both failures, so their label goes at once, while the
    // bar itself stays for big.iso.
    QVERIFY(!bar->failuresLabel()->isVisible());
    held.release();
    QTRY_COMPARE(running->state(), TransferState::completed());
    QVERIFY(!bar->isVisible());

    // A failure while the user looks at the window is seen there.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    fail(u"c.txt"_s);
    QVERIFY(!bar->isVisible());

    // One while the main window is in front keeps the bar, until "Clear Finished".
    app.mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.mainWindow()));
    fail(u"d.txt"_s);
    QVERIFY(bar->isVisible());
    // The count has started again from zero: a.txt and b.txt were seen through "Show All" and
    // c.txt in the active window, which leaves only d.txt.
    QCOMPARE(bar->failuresLabel()->text(), u"1 transfer failed"_s);
    auto *view = window->findChild<TransfersView *>();
    click(view->clearFinishedAction());
    QVERIFY(!bar->isVisible());

    // Showing the window again after it was closed counts too.
    window->close();
    fail(u"e.txt"_s);
    QVERIFY(bar->isVisible());
    QTest::mouseClick(bar->showAllButton(), Qt::LeftButton);
    QVERIFY(window->isVisible());
    QVERIFY(!bar->isVisible());
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
}

void TstTransfersView::aFailedRowGivesItsWholeMessageToReadAndCopy()
{
    TransfersView view(m_model->transfers(), &m_clipboard);
    view.resize(480, 320);
    view.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // Made long on purpose, far wider than a row of this 480-pixel view, so a shortened text could
    // not pass for the whole message.
    QString message = u"AccessDenied: "_s;
    for (int sentence = 0; sentence < 6; ++sentence)
        message += u"The token used for this request may not write to this bucket. "_s;
    // The failing transfer is enqueued first, so with the newest on top it ends up in row 1 and
    // done.txt in row 0. The row positions are read only after both are in the list, because each
    // new row moves the older ones down.
    const auto failed = enqueueFailing(u"report.pdf"_s, message);
    const auto done = enqueue(u"done.txt"_s, [](std::stop_token, auto) {});
    QTRY_COMPARE(failed->state().phase, Phase::Failed);
    QTRY_COMPARE(done->state(), TransferState::completed());

    QListView *list = view.list();
    const QPoint failedRow = list->visualRect(view.rows()->index(1)).center();
    const QPoint doneRow = list->visualRect(view.rows()->index(0)).center();
    // The event is sent by hand, so the test need not hover and wait for the tool tip delay. It
    // carries the position twice, in the viewport's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, failedRow, list->viewport()->mapToGlobal(failedRow));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plainToolTip(message));

    // Its menu copies the message; a row that did not fail has no menu.
    // (A right click's menu request, as the window system sends it.)
    const auto requestMenu = [list](const QPoint &at) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &request);
    };
    // The row without a menu comes first, so that no menu left open by the other row can be
    // mistaken for its own.
    requestMenu(doneRow);
    QVERIFY(!qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    requestMenu(failedRow);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), u"Copy Error Message"_s);
    // Down selects the only entry and Return triggers it, as a user would from the keyboard.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // The recorder keeps everything copied since the test object was made, so this comparison also
    // shows that the message was copied once and that nothing else was.
    QCOMPARE(m_clipboard.copied, QStringList{message});
}

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code for the Q_OBJECT class defined in this source file.
QTEST_MAIN(TstTransfersView)
#include "tst_transfersview.moc"
