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
};

void TstRunOnPool::resumesOnTheAwaitingThreadWithTheValue()
{
    QThread *workerThread = nullptr;
    QThread *resumedOn = nullptr;
    int value = 0;
    auto task = [&]() -> QCoro::Task<> {
        value = co_await runOnPool([&] {
            workerThread = QThread::currentThread();
            return 42;
        });
        resumedOn = QThread::currentThread();
    }();
    QTRY_COMPARE(value, 42);
    QVERIFY(workerThread != QThread::currentThread());
    QCOMPARE(resumedOn, QThread::currentThread());
}

void TstRunOnPool::keepsTheOriginalExceptionType()
{
    QString caught;
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        try {
            co_await runOnPool([]() -> int { throw FileError(QStringLiteral("disk full")); });
        } catch (const FileError &e) {
            caught = e.text();
        } catch (...) {
            caught = QStringLiteral("wrong type");
        }
        done = true;
    }();
    QTRY_VERIFY(done);
    QCOMPARE(caught, QStringLiteral("disk full"));
}

void TstRunOnPool::runsVoidWork()
{
    std::atomic<bool> ran = false;
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await runOnPool([&] { ran = true; });
        done = true;
    }();
    QTRY_VERIFY(done);
    QVERIFY(ran);
}

QTEST_GUILESS_MAIN(TstRunOnPool)
#include "tst_runonpool.moc"
