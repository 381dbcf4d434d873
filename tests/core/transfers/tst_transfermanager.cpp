/*
 * Runs a TransferManager with real workers and checks, from the main thread, which transfers it
 * admits, how they end and what it signals. Most operations block in a Gate, so a test decides
 * when and how each one ends. State changes arrive while the event loop runs: the QTRY macros wait
 * for an expected change, and a qWait before a plain check gives an unwanted one time to show. The
 * gates are also kept in a shared list, so that cleanup can release the workers before the manager
 * goes.
 */
#include "core/error.h"
#include "core/transfers/progressrelay.h"
#include "core/transfers/transfermanager.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Holds an operation on its worker until the test opens it; a stop request ends the wait with
// CancelledError, as the storage client does.
class Gate
{
public:
    // Both flags are set under the mutex before the notify, so a woken waiter reads a matching
    // pair. A gate opened early stays open, and an operation that arrives later passes without
    // blocking. A further call replaces the outcome for operations that have not passed yet.
    void open(bool fail = false)
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_fail = fail;
        m_changed.notify_all();
    }
    // Run by the operation on the I/O pool.
    void pass(std::stop_token stop, bool honourStop = true)
    {
        // Set before the wait, so started() says that the operation has reached its worker, not
        // that it is blocked already. Opening the gate in between is fine, because the wait tests
        // m_open first.
        m_started = true;
        std::unique_lock lock(m_mutex);
        if (honourStop) {
            // Returns when the gate opens or a stop is requested. If both have happened, m_open is
            // true and wins: the operation goes on and ends as open() told it to.
            m_changed.wait(lock, stop, [this] { return m_open; });
            if (!m_open)
                throw CancelledError();
        } else {
            // Without the token a cancel cannot end this wait; only open() can. Tests use it for
            // an operation that finishes or fails after it was cancelled.
            m_changed.wait(lock, [this] { return m_open; });
        }
        if (m_fail)
            throw CairnboxError(QStringLiteral("Access Denied"));
    }
    bool started() const { return m_started; }

private:
    std::mutex m_mutex;
    // The _any variant is needed because std::condition_variable has no wait that takes a stop
    // token.
    std::condition_variable_any m_changed;
    bool m_open = false;
    bool m_fail = false;
    // Atomic, as the main thread reads it without taking the mutex.
    std::atomic<bool> m_started = false;
};

using Phase = TransferState::Phase;

} // namespace

class TstTransferManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void runsAtMostTheLimitAndAdmitsAsSlotsFree();
    void raisingTheLimitAdmitsMoreAtTheNextCheck();
    void loweringTheLimitStopsNothingAndAdmitsNothingUntilBelowIt();
    void cancellingAQueuedTransferNeverRunsIt();
    void cancellingARunningTransferEndsItCancelled();
    void aTransferThatCompletesDespiteACancelCounts();
    void aFailureCarriesTheErrorTextAndSkipsTheHook();
    void completionSetsTheCountsAndRunsTheHook();
    void clearFinishedKeepsOnlyActiveTransfers();
    void cancelAllCancelsOnlyActiveTransfers();
    void aLimitOfZeroWaitsUntilCancelled();
    void progressReachesTheTransferWithOneDeliveryInFlight();
    void aReportAfterTheEndChangesNothing();
    void aQueueThatIsGoneLeavesItsTransfersQueued();
    void aQueueThatGoesWhileATransferRunsWritesNothingMore();
    void waitingTransfersStartInQueueOrderOnceASlotIsFree();
    void changeSignalsSayWhatChanged();

private:
    // The list keeps the gates in the order they were made and holds a reference to each, so
    // cleanup() can open even those a test did not store.
    std::shared_ptr<Gate> gate()
    {
        m_gates.append(std::make_shared<Gate>());
        return m_gates.last();
    }
    // The operation shares ownership of the gate, so a worker can still use it after the test has
    // returned. It ignores its Progress argument: no bytes are reported, and a count seen at the
    // end comes from the given total.
    std::shared_ptr<Transfer> enqueueHeld(const std::shared_ptr<Gate> &g, qint64 total = 100,
                                          bool honourStop = true)
    {
        return m_manager->enqueue(Transfer::Kind::Upload, QStringLiteral("file"),
                                  QStringLiteral("bucket/file"), total,
                                  [g, honourStop](std::stop_token stop, TransferManager::Progress) {
                                      g->pass(stop, honourStop);
                                  });
    }
    // Goes by the state of each listed transfer and ignores a failure's text, while runningCount()
    // tells how many slots are in use.
    int count(Phase phase) const
    {
        return int(std::count_if(m_manager->transfers().cbegin(), m_manager->transfers().cend(),
                                 [&](const auto &t) { return t->state().phase == phase; }));
    }

    std::unique_ptr<TransferManager> m_manager;
    QList<std::shared_ptr<Gate>> m_gates;
};

// A new manager for each test, so a limit or a completion hook set by one does not reach the next.
void TstTransferManager::init()
{
    m_manager = std::make_unique<TransferManager>();
}

void TstTransferManager::cleanup()
{
    // No worker may stay blocked past its test.
    for (const auto &g : std::as_const(m_gates))
        g->open();
    // Has to come after the gates are opened, since a held operation would keep its slot, and
    // before the reset, since the manager does the counting.
    QTRY_COMPARE(m_manager->runningCount(), 0);
    m_gates.clear();
    m_manager.reset();
}

void TstTransferManager::runsAtMostTheLimitAndAdmitsAsSlotsFree()
{
    QCOMPARE(m_manager->maxConcurrent(), 4);
    QList<std::shared_ptr<Gate>> gates;
    for (int i = 0; i < 6; ++i) {
        gates.append(gate());
        const auto transfer = enqueueHeld(gates.last());
        // The task starts only after enqueue returned.
        QCOMPARE(transfer->state(), TransferState::queued());
    }
    QCOMPARE(m_manager->transfers().size(), 6);
    QTRY_COMPARE(m_manager->runningCount(), 4);
    // The check above is met as soon as 4 are running; the wait gives a fifth the time to start if
    // the limit were not kept.
    QTest::qWait(50);
    QCOMPARE(m_manager->runningCount(), 4);
    QCOMPARE(count(Phase::Queued), 2);
    // Queued transfers are active as well: 4 running + 2 queued.
    QCOMPARE(m_manager->activeTransfers().size(), 6);

    const auto started = [&] {
        return std::count_if(gates.cbegin(), gates.cend(),
                             [](const auto &g) { return g->started(); });
    };
    // A slot can be counted before its operation has begun on the worker. The search below
    // dereferences its result, so it needs a gate that has started.
    QTRY_COMPARE(started(), 4);
    (*std::find_if(gates.cbegin(), gates.cend(), [](const auto &g) {
        return g->started();
    }))->open();
    QTRY_COMPARE(count(Phase::Completed), 1);
    // The freed slot goes to one of the two waiting transfers: 1 completed + 1 queued + 4 running
    // = 6.
    QTRY_COMPARE(count(Phase::Queued), 1);
    QCOMPARE(m_manager->runningCount(), 4);

    for (const auto &g : gates)
        g->open();
    QTRY_COMPARE(count(Phase::Completed), 6);
    QCOMPARE(m_manager->runningCount(), 0);
    QVERIFY(m_manager->activeTransfers().isEmpty());
}

void TstTransferManager::raisingTheLimitAdmitsMoreAtTheNextCheck()
{
    m_manager->setMaxConcurrent(1);
    for (int i = 0; i < 6; ++i)
        enqueueHeld(gate());
    QTRY_COMPARE(m_manager->runningCount(), 1);
    // Created after the first limit was set, so the spy sees only the two calls below. The second
    // repeats the value and emits nothing.
    QSignalSpy limitChanged(m_manager.get(), &TransferManager::maxConcurrentChanged);
    m_manager->setMaxConcurrent(3);
    m_manager->setMaxConcurrent(3);
    QCOMPARE(limitChanged.size(), 1);
    QTRY_COMPARE(m_manager->runningCount(), 3);
    QTest::qWait(50);
    QCOMPARE(count(Phase::Running), 3);
    QCOMPARE(count(Phase::Queued), 3);
}

void TstTransferManager::loweringTheLimitStopsNothingAndAdmitsNothingUntilBelowIt()
{
    QList<std::shared_ptr<Gate>> running;
    for (int i = 0; i < 4; ++i) {
        running.append(gate());
        enqueueHeld(running.last());
    }
    QTRY_COMPARE(m_manager->runningCount(), 4);
    // The fifth transfer, behind four that fill the default limit.
    const auto waiting = enqueueHeld(gate());
    m_manager->setMaxConcurrent(1);
    for (int i = 0; i < 3; ++i) {
        QTRY_VERIFY(running.at(i)->started());
        running.at(i)->open();
        // The count goes 3, 2, 1. Even the last is not below the new limit of 1, so the waiting
        // transfer stays queued through all three rounds.
        QTRY_COMPARE(m_manager->runningCount(), 3 - i);
        QTest::qWait(30);
        QCOMPARE(waiting->state(), TransferState::queued());
    }
    running.at(3)->open();
    // The fourth release brings the count to 0, which is below 1. The waiting transfer is admitted
    // and the count is 1 again.
    QTRY_COMPARE(waiting->state(), TransferState::running());
    QCOMPARE(m_manager->runningCount(), 1);
}

void TstTransferManager::cancellingAQueuedTransferNeverRunsIt()
{
    m_manager->setMaxConcurrent(1);
    const auto holder = enqueueHeld(gate());
    QTRY_COMPARE(holder->state(), TransferState::running());
    std::atomic<bool> ran = false;
    const auto queued =
        m_manager->enqueue(Transfer::Kind::Download, QStringLiteral("f"), QStringLiteral("b/f"), 10,
                           [&](std::stop_token, TransferManager::Progress) { ran = true; });
    // Lets the event loop run while the only slot is taken, so the cancel meets a transfer that is
    // really waiting and not one that was just enqueued.
    QTest::qWait(30);
    queued->cancel();
    QCOMPARE(queued->state(), TransferState::cancelled());
    // The first gate is the holder's. Opening it frees the slot that the cancelled transfer would
    // otherwise have got.
    m_gates.first()->open();
    QTRY_COMPARE(holder->state(), TransferState::completed());
    QTest::qWait(50);
    QVERIFY(!ran);
    QCOMPARE(queued->state(), TransferState::cancelled());
    QCOMPARE(m_manager->runningCount(), 0);
}

void TstTransferManager::cancellingARunningTransferEndsItCancelled()
{
    int hookCalls = 0;
    m_manager->setOnTransferCompleted([&](const auto &) { ++hookCalls; });
    const auto g = gate();
    const auto transfer = enqueueHeld(g);
    QTRY_VERIFY(g->started());
    transfer->cancel();
    // The state changes within cancel() itself. The slot is waited for below, as the operation
    // first has to leave its gate with CancelledError.
    QCOMPARE(transfer->state(), TransferState::cancelled());
    QTRY_COMPARE(m_manager->runningCount(), 0);
    QCOMPARE(transfer->state(), TransferState::cancelled());

    // Any failure after a cancel request is a cancellation too.
    const auto failing = gate();
    // With honourStop false the operation ignores the stop and ends with an ordinary
    // CairnboxError. The state must still stay cancelled and not turn into failed.
    const auto second = enqueueHeld(failing, 100, false);
    QTRY_VERIFY(failing->started());
    second->cancel();
    failing->open(true);
    QTRY_COMPARE(m_manager->runningCount(), 0);
    QCOMPARE(second->state(), TransferState::cancelled());
    QCOMPARE(hookCalls, 0);
}

void TstTransferManager::aTransferThatCompletesDespiteACancelCounts()
{
    QList<std::shared_ptr<Transfer>> completed;
    m_manager->setOnTransferCompleted([&](const auto &t) { completed.append(t); });
    const auto g = gate();
    const auto transfer = enqueueHeld(g, 300, false);
    QTRY_VERIFY(g->started());
    transfer->cancel();
    QCOMPARE(transfer->state(), TransferState::cancelled());
    g->open();
    // The state goes from cancelled back to completed, because the operation returned without an
    // error: the work was done, so the hook has to hear of it too.
    QTRY_COMPARE(transfer->state(), TransferState::completed());
    // No progress was reported; completion raises the count to the total given to enqueue.
    QCOMPARE(transfer->transferredBytes(), qint64(300));
    QCOMPARE(completed, QList<std::shared_ptr<Transfer>>{transfer});
}

void TstTransferManager::aFailureCarriesTheErrorTextAndSkipsTheHook()
{
    int hookCalls = 0;
    m_manager->setOnTransferCompleted([&](const auto &) { ++hookCalls; });
    const auto g = gate();
    const auto transfer = enqueueHeld(g);
    QTRY_VERIFY(g->started());
    g->open(true);
    // The comparison covers the text as well, so the message thrown in Gate::pass() has to arrive
    // unchanged.
    QTRY_COMPARE(transfer->state(), TransferState::failed(QStringLiteral("Access Denied")));
    QCOMPARE(m_manager->runningCount(), 0);
    QCOMPARE(hookCalls, 0);
    // Counted until the user has seen it.
    QCOMPARE(m_manager->unseenFailureCount(), 1);
    // Created after the failure, so it counts only the step from 1 back to 0.
    QSignalSpy seen(m_manager.get(), &TransferManager::unseenFailureCountChanged);
    m_manager->markFailuresSeen();
    QCOMPARE(m_manager->unseenFailureCount(), 0);
    QCOMPARE(seen.size(), 1);
}

void TstTransferManager::completionSetsTheCountsAndRunsTheHook()
{
    QList<Transfer::Kind> kinds;
    // A QCOMPARE that fails in here returns from the lambda only, but Qt Test still marks the test
    // as failed.
    m_manager->setOnTransferCompleted([&](const auto &t) {
        kinds.append(t->kind());
        // The slot is still counted while the hook runs.
        QCOMPARE(m_manager->runningCount(), 1);
    });
    // With a total of 0 and no reports, nothing but the return of the operation can complete this
    // transfer.
    const auto empty =
        m_manager->enqueue(Transfer::Kind::Download, QStringLiteral("e"), QStringLiteral("b/e"), 0,
                           [](std::stop_token, TransferManager::Progress) {});
    QTRY_COMPARE(empty->state(), TransferState::completed());
    QCOMPARE(empty->transferredBytes(), qint64(0));
    QCOMPARE(kinds, QList<Transfer::Kind>{Transfer::Kind::Download});
    QCOMPARE(m_manager->runningCount(), 0);
}

void TstTransferManager::clearFinishedKeepsOnlyActiveTransfers()
{
    m_manager->setMaxConcurrent(1);
    const auto gA = gate();
    const auto a = enqueueHeld(gA);
    QTRY_VERIFY(gA->started());
    // The first transfer keeps its slot, which leaves three for the others.
    m_manager->setMaxConcurrent(4);
    const auto b =
        m_manager->enqueue(Transfer::Kind::Upload, QStringLiteral("b"), QStringLiteral("x/b"), 1,
                           [](std::stop_token, TransferManager::Progress) {});
    QTRY_COMPARE(b->state(), TransferState::completed());
    const auto gD = gate();
    const auto d = enqueueHeld(gD);
    const auto gE = gate();
    const auto e = enqueueHeld(gE);
    QTRY_VERIFY(gD->started() && gE->started());
    gD->open(true);
    e->cancel();
    QTRY_COMPARE(d->state().phase, Phase::Failed);
    // The slot left is A's: D has failed and E's wait was ended by its cancel.
    QTRY_COMPARE(m_manager->runningCount(), 1);
    // With no slot to be had C stays queued, so the list holds five different phases when it is
    // cleared.
    m_manager->setMaxConcurrent(0);
    const auto c = enqueueHeld(gate());
    // transfers: [A running, B completed, D failed, E cancelled, C queued]
    QCOMPARE(m_manager->unseenFailureCount(), 1);
    QSignalSpy changed(m_manager.get(), &TransferManager::transfersChanged);
    m_manager->clearFinished();
    // D was the unseen failure; once it is cleared from the list it no longer counts.
    QCOMPARE(m_manager->unseenFailureCount(), 0);
    QCOMPARE(m_manager->transfers(), (QList<std::shared_ptr<Transfer>>{a, c}));
    QCOMPARE(changed.size(), 1);
    m_manager->clearFinished();
    // transfersChanged comes with this call too, although nothing was left to remove.
    // finishedCleared differs: it stays silent then.
    QCOMPARE(changed.size(), 2);
    c->cancel();
}

void TstTransferManager::cancelAllCancelsOnlyActiveTransfers()
{
    const auto done =
        m_manager->enqueue(Transfer::Kind::Upload, QStringLiteral("d"), QStringLiteral("x/d"), 1,
                           [](std::stop_token, TransferManager::Progress) {});
    QTRY_COMPARE(done->state(), TransferState::completed());
    // Called with nothing active first: a completed transfer must not be turned into a cancelled
    // one.
    m_manager->cancelAll();
    QCOMPARE(done->state(), TransferState::completed());

    m_manager->setMaxConcurrent(1);
    const auto g = gate();
    const auto running = enqueueHeld(g);
    const auto queued = enqueueHeld(gate());
    QTRY_VERIFY(g->started());
    m_manager->cancelAll();
    // Plain comparisons, because cancelAll() sets the states before it returns. Only the slot has
    // to be waited for.
    QCOMPARE(running->state(), TransferState::cancelled());
    QCOMPARE(queued->state(), TransferState::cancelled());
    QCOMPARE(done->state(), TransferState::completed());
    QTRY_COMPARE(m_manager->runningCount(), 0);
}

void TstTransferManager::aLimitOfZeroWaitsUntilCancelled()
{
    m_manager->setMaxConcurrent(0);
    const auto g = gate();
    const auto transfer = enqueueHeld(g);
    QTest::qWait(100);
    QCOMPARE(transfer->state(), TransferState::queued());
    QVERIFY(!g->started());
    // A transfer that was never admitted can still be cancelled. It ends without its operation
    // being called or a slot being used.
    transfer->cancel();
    QTest::qWait(30);
    QCOMPARE(transfer->state(), TransferState::cancelled());
    QVERIFY(!g->started());
    QCOMPARE(m_manager->runningCount(), 0);
}

void TstTransferManager::progressReachesTheTransferWithOneDeliveryInFlight()
{
    const auto g = gate();
    std::atomic<int> mostPending = 0;
    const auto transfer = m_manager->enqueue(
        Transfer::Kind::Upload, QStringLiteral("p"), QStringLiteral("x/p"), 0,
        [g, &mostPending](std::stop_token stop, TransferManager::Progress progress) {
            // If each report posted a delivery of its own, the pending count would climb while
            // this loop runs ahead of the main thread.
            for (qint64 i = 1; i <= 20000; ++i) {
                progress(i, 20000);
                // The load and the store are separate steps, which is enough here because only
                // this operation writes the value.
                mostPending = std::max(mostPending.load(), ProgressRelay::pendingDeliveries());
            }
            // Holds the operation after its last report, so the 20000 seen below arrived as
            // progress and was not filled in by completion.
            g->pass(stop);
        });
    QTRY_COMPARE(transfer->transferredBytes(), qint64(20000));
    // The transfer was enqueued with a total of 0, so this value came from the reports.
    QCOMPARE(transfer->totalBytes(), qint64(20000));
    QVERIFY2(mostPending <= 1, qPrintable(QString::number(mostPending)));
    g->open();
    QTRY_COMPARE(transfer->state(), TransferState::completed());
}

void TstTransferManager::aReportAfterTheEndChangesNothing()
{
    TransferManager::Progress kept;
    std::mutex keptMutex;
    const auto transfer = m_manager->enqueue(
        Transfer::Kind::Download, QStringLiteral("late"), QStringLiteral("x/late"), 100,
        [&](std::stop_token, TransferManager::Progress progress) {
            progress(40, 100);
            // The worker stores the callback and the main thread calls it later, so both take the
            // mutex.
            const std::lock_guard lock(keptMutex);
            kept = progress;
        });
    QTRY_COMPARE(transfer->state(), TransferState::completed());
    // Completion has raised the reported 40 to the full 100.
    QCOMPARE(transfer->transferredBytes(), qint64(100));
    {
        const std::lock_guard lock(keptMutex);
        // The transfer has ended. If this report still counted, the bytes would fall from 100 to
        // 10.
        kept(10, 100);
    }
    QTest::qWait(30);
    QCOMPARE(transfer->transferredBytes(), qint64(100));
}

void TstTransferManager::aQueueThatIsGoneLeavesItsTransfersQueued()
{
    m_manager->setMaxConcurrent(0);
    const auto g = gate();
    const auto transfer = enqueueHeld(g);
    QTest::qWait(20);
    // Destroying the manager neither starts nor cancels what is waiting. The test's own pointer
    // keeps the transfer alive for the checks.
    m_manager.reset();
    QTest::qWait(50);
    QCOMPARE(transfer->state(), TransferState::queued());
    QVERIFY(!g->started());
    // cleanup() asks m_manager for its running count, so there has to be one.
    m_manager = std::make_unique<TransferManager>();
}

void TstTransferManager::aQueueThatGoesWhileATransferRunsWritesNothingMore()
{
    const auto g = gate();
    bool hookRan = false;
    m_manager->setOnTransferCompleted([&](const auto &) { hookRan = true; });
    const auto transfer = enqueueHeld(g);
    QTRY_COMPARE(transfer->state(), TransferState::running());
    // A queue of its own for cleanup().
    m_manager = std::make_unique<TransferManager>();
    // The operation ends after its queue: the transfer stays as the queue left it.
    g->open();
    // Leaves time for the end of the operation to arrive. With its manager gone, nothing may move
    // the state on or call the hook.
    QTest::qWait(100);
    QCOMPARE(transfer->state(), TransferState::running());
    QVERIFY(!hookRan);
}

void TstTransferManager::waitingTransfersStartInQueueOrderOnceASlotIsFree()
{
    m_manager->setMaxConcurrent(1);
    QList<std::shared_ptr<Gate>> gates;
    QList<std::shared_ptr<Transfer>> transfers;
    for (int i = 0; i < 4; ++i) {
        gates.append(gate());
        transfers.append(enqueueHeld(gates.last()));
    }
    QTRY_COMPARE(transfers.at(0)->state(), TransferState::running());
    for (int i = 1; i < 4; ++i) {
        // Frees the only slot, so exactly one transfer can move up in each round.
        gates.at(i - 1)->open();
        // The next in line, never a later one, and at once: no waiting transfer polls.
        QTRY_COMPARE_WITH_TIMEOUT(transfers.at(i)->state(), TransferState::running(), 150);
        for (int later = i + 1; later < 4; ++later)
            QCOMPARE(transfers.at(later)->state(), TransferState::queued());
    }

    // A raised limit admits the next ones in line as well, and a cancelled one is skipped.
    const auto first = enqueueHeld(gate());
    // The last transfer of the loop still holds the one slot, as its gate was not opened; these
    // three therefore have to wait.
    const auto skipped = enqueueHeld(gate());
    const auto second = enqueueHeld(gate());
    skipped->cancel();
    QTest::qWait(20);
    QCOMPARE(first->state(), TransferState::queued());
    // One is running, so a limit of 3 leaves two free slots. They go to first and second, since
    // the cancelled one between them takes none.
    m_manager->setMaxConcurrent(3);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), TransferState::running(), 150);
    QCOMPARE(first->state(), TransferState::running());
    QCOMPARE(skipped->state(), TransferState::cancelled());
    QCOMPARE(m_manager->runningCount(), 3);
}

void TstTransferManager::changeSignalsSayWhatChanged()
{
    // Nothing can start, so the signals counted below come from the test's own calls and not from
    // an admission.
    m_manager->setMaxConcurrent(0);
    QSignalSpy added(m_manager.get(), &TransferManager::transferAdded);
    QSignalSpy activeChanged(m_manager.get(), &TransferManager::activeTransfersChanged);
    QSignalSpy cleared(m_manager.get(), &TransferManager::finishedCleared);
    const auto a = enqueueHeld(gate());
    const auto b = enqueueHeld(gate());
    QCOMPARE(added.size(), 2);
    // The first argument of the second emission.
    QCOMPARE(added.at(1).at(0).value<std::shared_ptr<Transfer>>(), b);
    QCOMPARE(m_manager->activeCount(), 2);
    QCOMPARE(m_manager->firstActiveTransfer(), a);

    // Drops what enqueueing may have emitted, so that the cancel alone is counted.
    activeChanged.clear();
    a->cancel();
    QCOMPARE(activeChanged.size(), 1);
    QCOMPARE(m_manager->activeCount(), 1);
    QCOMPARE(m_manager->firstActiveTransfer(), b);
    QCOMPARE(m_manager->activeTransfers(), QList<std::shared_ptr<Transfer>>{b});

    m_manager->clearFinished();
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(m_manager->transfers(), QList<std::shared_ptr<Transfer>>{b});
    // Nothing finished: nothing removed, no removal signal.
    m_manager->clearFinished();
    QCOMPARE(cleared.size(), 1);
    b->cancel();
    QCOMPARE(m_manager->activeCount(), 0);
    QCOMPARE(m_manager->firstActiveTransfer(), nullptr);
}

QTEST_GUILESS_MAIN(TstTransferManager)
#include "tst_transfermanager.moc"
