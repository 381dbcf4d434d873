/*
 * Parks each sleeping coroutine in a list with its deadline, measured on a counter that starts at
 * zero. Control comes back to it either directly from advance() or, after a stop request, through
 * the event queue. Whichever path takes the entry out of the list does the resuming, so one sleep
 * is not resumed twice.
 */
#include "ui/support/manualsleeper.h"

#include <algorithm>
#include <functional>
#include <memory>

struct ManualSleeper::Deadline
{
    ManualSleeper *sleeper;
    std::chrono::milliseconds deadline;
    std::stop_token stop;
    // Shared: the awaiter is copied, the callback can be neither copied nor moved.
    std::shared_ptr<std::stop_callback<std::function<void()>>> wake;

    bool await_ready() const { return sleeper->m_now >= deadline || stop.stop_requested(); }
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        // Listed before the callback exists: if the token is stopped by now, the callback runs
        // inside its constructor, and wakeStopped() must find the entry.
        sleeper->m_waiting.append({deadline, coroutine});
        wake = std::make_shared<std::stop_callback<std::function<void()>>>(
            stop, [sleeper = sleeper, coroutine] { sleeper->wakeStopped(coroutine); });
    }
    // Carries no result, so a caller has to check its own token to tell a stopped sleep from an
    // elapsed one.
    void await_resume() const {}
};

QCoro::Task<> ManualSleeper::sleep(std::chrono::milliseconds delay, std::stop_token stop)
{
    // Named first: g++ 12 destroys a temporary of a co_await expression twice.
    Deadline deadline{this, m_now + delay, std::move(stop), nullptr};
    co_await deadline;
}

void ManualSleeper::advance(std::chrono::milliseconds by)
{
    m_now += by;
    // Due sleeps are taken out before any is resumed, since a resumed coroutine may sleep again
    // and change the list. From 0, advance(500) wakes a loop of 100 ms sleeps once; its next
    // deadline is 600.
    QList<Waiter> due;
    for (qsizetype i = 0; i < m_waiting.size();) {
        if (m_waiting[i].deadline <= m_now)
            due.append(m_waiting.takeAt(i));
        else
            ++i;
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Waiter &a, const Waiter &b) { return a.deadline < b.deadline; });
    for (const Waiter &waiter : due)
        waiter.coroutine.resume();
}

void ManualSleeper::wakeStopped(std::coroutine_handle<> coroutine)
{
    // A sleep advance() has already taken out is resumed there.
    const qsizetype taken = m_waiting.removeIf(
        [coroutine](const Waiter &waiter) { return waiter.coroutine == coroutine; });
    if (taken > 0)
        QMetaObject::invokeMethod(
            &m_queue, [coroutine] { coroutine.resume(); }, Qt::QueuedConnection);
}
