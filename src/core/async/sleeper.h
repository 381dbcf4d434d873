#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stop_token>

// How GUI-thread tasks wait (the browser's refresh debounce). The application's waits on a precise
// timer; tests pass a clock they advance by hand, so a debounce is exact and instant.
// GUI thread.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    // Resumes the awaiting coroutine, on its thread, once `delay` has passed, or soon after
    // `stop` is requested: a stopped sleep ends through the thread's event queue, never inside
    // request_stop(), so its task can end (and free what it holds) even at quit.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay, std::stop_token stop) = 0;
};

// Sleeps on a precise single-shot QTimer of the calling thread's event loop.
class TimerSleeper final : public Sleeper
{
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay, std::stop_token stop) override;
};

// The same wait, for code that has no Sleeper to hand.
QCoro::Task<> sleepPrecisely(std::chrono::milliseconds delay, std::stop_token stop);
