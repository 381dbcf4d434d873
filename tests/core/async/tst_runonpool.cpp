/*
 * Runs closures through runOnPool from small lambda coroutines and checks what comes back to the
 * awaiting side: the value, the thread, the exception type and the lifetime of the closure. Each
 * test starts its coroutine, keeps the task in a local and lets a QTRY macro spin the event loop
 * until the coroutine has written its findings into the test's own variables.
 */
#include "core/async/runonpool.h"
#include "core/error.h"

#include <QTest>
#include <QThread>

#include <qcoro/qcorotask.h>

class TstRunOnPool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resumesOnTheAwaitingThreadWithTheValue();
    void keepsTheOriginalExceptionType();
    void runsVoidWork();
    void destroysTheWorkOnce();
};

namespace {

// Counts live copies, to catch work that is destroyed twice or never.
struct LifeCounter
{
    static inline std::atomic<int> alive = 0;
    LifeCounter() { ++alive; }
    LifeCounter(const LifeCounter &) { ++alive; }
    // Moves count up as well, because a moved-from object is still destroyed and counts down.
    LifeCounter(LifeCounter &&) noexcept { ++alive; }
    ~LifeCounter() { --alive; }
};

} // namespace

void TstRunOnPool::resumesOnTheAwaitingThreadWithTheValue()
{
    QThread *workerThread = nullptr;
    QThread *resumedOn = nullptr;
    int value = 0;
    // The closure must outlive its coroutine: the coroutine reads the captures through it.
    const auto body = [&]() -> QCoro::Task<> {
        auto call = runOnPool([&] {
            workerThread = QThread::currentThread();
            return 42;
        });
        // Nothing suspends between here and the next line, so a coroutine resumed on the test's
        // thread has set both before the test sees 42.
        value = co_await call;
        resumedOn = QThread::currentThread();
    };
    auto task = body();
    QTRY_COMPARE(value, 42);
    QVERIFY(workerThread != QThread::currentThread());
    QCOMPARE(resumedOn, QThread::currentThread());
}

void TstRunOnPool::keepsTheOriginalExceptionType()
{
    QString caught;
    bool done = false;
    const auto body = [&]() -> QCoro::Task<> {
        try {
            auto call = runOnPool([]() -> int { throw FileError(QStringLiteral("disk full")); });
            co_await call;
        } catch (const FileError &e) {
            caught = e.text();
        } catch (...) {
            // Recorded as text so that a wrong type fails the comparison at once; done is still
            // set and the wait ends.
            caught = QStringLiteral("wrong type");
        }
        done = true;
    };
    auto task = body();
    QTRY_VERIFY(done);
    QCOMPARE(caught, QStringLiteral("disk full"));
}

void TstRunOnPool::runsVoidWork()
{
    std::atomic<bool> ran = false;
    bool done = false;
    const auto body = [&]() -> QCoro::Task<> {
        auto call = runOnPool([&] { ran = true; });
        co_await call;
        done = true;
    };
    auto task = body();
    QTRY_VERIFY(done);
    QVERIFY(ran);
}

void TstRunOnPool::destroysTheWorkOnce()
{
    bool done = false;
    int result = 0;
    const auto body = [&]() -> QCoro::Task<> {
        LifeCounter counter;
        int value = 0;
        try {
            auto call = runOnPool([counter] { return 1; });
            value = co_await call;
        } catch (...) {
        }
        result = value;
        done = true;
    };
    auto task = body();
    QTRY_VERIFY(done);
    QCOMPARE(result, 1);
    // Waits, because a copy held on the pool's side may go a little after the coroutine is done.
    QTRY_COMPARE(LifeCounter::alive.load(), 0);
}

QTEST_GUILESS_MAIN(TstRunOnPool)
#include "tst_runonpool.moc"
