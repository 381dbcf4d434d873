#pragma once

#include "core/async/sleeper.h"

#include <QList>

#include <chrono>
#include <coroutine>

// A clock that stands still until the test advances it: every sleep ends, inside advance(),
// exactly when the advanced time reaches its deadline, and never by itself. GUI thread.
class ManualSleeper : public Sleeper
{
public:
    QCoro::Task<> sleep(std::chrono::milliseconds delay) override;

    // Resumes, in deadline order, every sleep whose deadline has now passed.
    void advance(std::chrono::milliseconds by);
    // Sleeps that have not ended yet.
    int sleeping() const { return int(m_waiting.size()); }

private:
    struct Waiter
    {
        std::chrono::milliseconds deadline;
        std::coroutine_handle<> coroutine;
    };
    struct Deadline;

    std::chrono::milliseconds m_now{0};
    QList<Waiter> m_waiting;
};
