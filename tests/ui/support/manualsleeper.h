#pragma once

#include "core/async/sleeper.h"

#include <QList>
#include <QObject>

#include <chrono>
#include <coroutine>

// A clock that stands still until the test advances it: every sleep ends, inside advance(),
// exactly when the advanced time reaches its deadline, and never by itself; a stopped sleep ends
// through the event queue, as the application's does. GUI thread.
class ManualSleeper : public Sleeper
{
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay, std::stop_token stop) override;

    // Resumes, in deadline order, every sleep whose deadline has now passed.
    void advance(std::chrono::milliseconds by);
    // Sleeps that have neither ended nor been stopped.
    int sleeping() const { return int(m_waiting.size()); }

private:
    struct Waiter
    {
        std::chrono::milliseconds deadline;
        std::coroutine_handle<> coroutine;
    };
    struct Deadline;
    void wakeStopped(std::coroutine_handle<> coroutine);

    std::chrono::milliseconds m_now{0};
    QList<Waiter> m_waiting;
    // Receives the queued resumptions of stopped sleeps.
    QObject m_queue;
};
