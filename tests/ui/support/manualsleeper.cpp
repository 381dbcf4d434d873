#include "ui/support/manualsleeper.h"

#include <algorithm>

struct ManualSleeper::Deadline
{
    ManualSleeper *sleeper;
    std::chrono::milliseconds deadline;

    bool await_ready() const { return sleeper->m_now >= deadline; }
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        sleeper->m_waiting.append({deadline, coroutine});
    }
    void await_resume() const {}
};

QCoro::Task<> ManualSleeper::sleep(std::chrono::milliseconds delay)
{
    co_await Deadline{this, m_now + delay};
}

void ManualSleeper::advance(std::chrono::milliseconds by)
{
    m_now += by;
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
