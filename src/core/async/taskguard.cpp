#include "core/async/taskguard.h"

#include "core/async/iopool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThreadPool>

#include <algorithm>
#include <vector>

namespace {

// Every live guard, for finishAllTasks(). GUI thread only.
std::vector<TaskGuard *> &liveGuards()
{
    static std::vector<TaskGuard *> guards;
    return guards;
}

// While finishAllTasks() runs, a task started by a stopped task's last steps is stopped too.
bool finishing = false;

// Delivers the resumptions of tasks whose work has ended, then the deletions they leave.
void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TaskGuard::TaskGuard()
{
    liveGuards().push_back(this);
}

TaskGuard::~TaskGuard()
{
    m_source.request_stop();
    std::erase(liveGuards(), this);
}

void TaskGuard::rearm()
{
    m_source = std::stop_source();
}

std::stop_token TaskGuard::restart()
{
    m_source.request_stop();
    m_source = std::stop_source();
    if (finishing)
        m_source.request_stop();
    return m_source.get_token();
}

bool finishAllTasks(std::chrono::milliseconds limit)
{
    constexpr std::chrono::milliseconds kPollSlice{10};
    finishing = true;
    // The guards that were live, so they can start tasks again afterwards: an object that
    // outlives this call (another model in a test) must not find its guard stopped for good.
    std::vector<TaskGuard *> stopped;
    for (TaskGuard *guard : liveGuards()) {
        if (!guard->token().stop_requested())
            stopped.push_back(guard);
        guard->stop();
    }
    const QDeadlineTimer deadline(limit);
    bool ended = false;
    do {
        deliverPostedEvents();
        ended = ioPool().waitForDone(int(kPollSlice.count())) && keyringThread().waitForDone(0);
    } while (!ended && !deadline.hasExpired());
    // Twice: a task resumed by the first delivery may end with posts of its own.
    deliverPostedEvents();
    deliverPostedEvents();
    finishing = false;
    for (TaskGuard *guard : liveGuards()) {
        if (std::find(stopped.begin(), stopped.end(), guard) != stopped.end())
            guard->rearm();
    }
    return ended;
}
