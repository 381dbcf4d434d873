#include "core/async/sleeper.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

QCoro::Task<> preciseSleep(std::chrono::milliseconds delay)
{
    // A coarse timer may fire up to 5 % late; a debounce of 0.6 s should not drift.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

QCoro::Task<> TimerSleeper::sleep(std::chrono::milliseconds delay)
{
    return preciseSleep(delay);
}
