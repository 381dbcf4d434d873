/*
 * Checks how tasks end when a TaskGuard stops them and how finishAllTasks waits for them within a
 * time limit. The coroutines take a stop token from a guard and set a flag through EndMark when
 * their frame is destroyed, so the tests can tell a finished task from one still suspended. The
 * pool is shared by the whole program, so work left on it by one test would reach into the next.
 */
#include "core/async/iopool.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/async/taskguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

class TstTaskGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aStoppedSleepEndsSoonButNotInsideTheStop();
    void finishingLetsEveryStoppedTaskRunToItsEnd();
    void finishingGivesUpOnWorkPastTheLimit();
};

namespace {

// Marks the end of a coroutine's frame, however it ends.
struct EndMark
{
    bool *ended;
    ~EndMark() { *ended = true; }
};

} // namespace

void TstTaskGuard::aStoppedSleepEndsSoonButNotInsideTheStop()
{
    TaskGuard guard;
    bool ended = false;
    const auto body = [&](std::stop_token stop) -> QCoro::Task<> {
        const EndMark mark{&ended};
        auto wait = sleepPrecisely(1h, stop);
        co_await wait;
    };
    auto task = body(guard.token());
    guard.stop();
    // The stop only requests the end: the coroutine must not resume within the call, but later,
    // from the event loop.
    QVERIFY(!ended);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 2000);
    QCOMPARE_LT(clock.elapsed(), 1000);
}

void TstTaskGuard::finishingLetsEveryStoppedTaskRunToItsEnd()
{
    TaskGuard listings;
    TaskGuard debounce;
    bool listingEnded = false;
    bool wroteAfterStop = false;
    bool sleepEnded = false;
    const auto listing = [&](std::stop_token stop) -> QCoro::Task<> {
        const EndMark mark{&listingEnded};
        // This closure never looks at the token, so its 200 ms run out in full and the coroutine
        // sees the stop only after resuming.
        auto work = runOnPool([] { QThread::msleep(200); });
        co_await work;
        if (!stop.stop_requested())
            wroteAfterStop = true;
    };
    const auto sleeping = [&](std::stop_token stop) -> QCoro::Task<> {
        const EndMark mark{&sleepEnded};
        auto wait = sleepPrecisely(1h, stop);
        co_await wait;
    };
    auto first = listing(listings.token());
    auto second = sleeping(debounce.restart());

    // No event loop runs here, as after the application's own has ended.
    QVERIFY(finishAllTasks(3s));
    QVERIFY(listingEnded);
    QVERIFY(sleepEnded);
    QVERIFY(!wroteAfterStop);
    // Once finished, new tasks run again (a test's next model), also those that take the
    // guard's token without a restart; what was stopped stays stopped.
    QVERIFY(!debounce.restart().stop_requested());
    QVERIFY(!listings.token().stop_requested());
    TaskGuard stoppedByItsOwner;
    stoppedByItsOwner.stop();
    QVERIFY(finishAllTasks(3s));
    QVERIFY(stoppedByItsOwner.token().stop_requested());
}

void TstTaskGuard::finishingGivesUpOnWorkPastTheLimit()
{
    ioPool().start([] { QThread::msleep(1500); });
    QElapsedTimer clock;
    clock.start();
    // The work takes 1500 ms against a limit of 100 ms, so the answer is false, and it must come
    // before the work is over.
    QVERIFY(!finishAllTasks(100ms));
    QCOMPARE_LT(clock.elapsed(), 1000);
    // Drains the pool before the test returns.
    QVERIFY(ioPool().waitForDone(5000));
}

QTEST_GUILESS_MAIN(TstTaskGuard)
#include "tst_taskguard.moc"
