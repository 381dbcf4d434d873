#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

// How GUI-thread tasks wait (the browser's refresh debounce). The application's waits on a precise
// timer; tests pass a clock they advance by hand, so a debounce is exact and instant.
// GUI thread.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    // Resumes the awaiting coroutine, on its thread, once `delay` has passed.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds delay) = 0;
};

// Resumes the awaiting coroutine, on its thread, once `delay` has passed on a precise single-shot
// QTimer of that thread's event loop (QCoro's own sleep uses a coarse timer).
QCoro::Task<> preciseSleep(std::chrono::milliseconds delay);

// Sleeps on a precise single-shot QTimer of the calling thread's event loop.
class TimerSleeper final : public Sleeper
{
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;
};
