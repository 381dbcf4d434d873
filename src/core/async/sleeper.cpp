#include "core/async/sleeper.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

QCoro::Task<> TimerSleeper::sleep(std::chrono::milliseconds delay, std::stop_token stop)
{
    return sleepPrecisely(delay, std::move(stop));
}

QCoro::Task<> sleepPrecisely(std::chrono::milliseconds delay, std::stop_token stop)
{
    // A coarse timer may fire up to 5 % late; a debounce of 0.6 s should not drift.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    // A stop queues the timeout now; whichever comes first ends the wait, and the timer's end
    // drops the other.
    const std::stop_callback wake(std::move(stop), [&timer] {
        QMetaObject::invokeMethod(&timer, "timeout", Qt::QueuedConnection);
    });
    co_await timer;
}
