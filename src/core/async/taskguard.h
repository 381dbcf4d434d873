#pragma once

#include <chrono>
#include <stop_token>

// The stop source of the tasks an object starts, so that no task touches its owner once the
// owner is gone: a task takes token() (or restart(), which first stops the tasks handed a token
// before) and checks it after every suspension; a stopped task writes nothing and ends. The
// guard stops its tasks when it is destroyed, and finishAllTasks() stops every guard's at quit.
// GUI thread.
class TaskGuard
{
public:
    TaskGuard();
    ~TaskGuard();
    TaskGuard(const TaskGuard &) = delete;
    TaskGuard &operator=(const TaskGuard &) = delete;

    std::stop_token token() const { return m_source.get_token(); }
    // Stops the tasks started so far and gives the token of the next one.
    std::stop_token restart();
    void stop() { m_source.request_stop(); }

private:
    friend bool finishAllTasks(std::chrono::milliseconds limit);
    // A fresh source for the tasks started from now on; those stopped stay stopped.
    void rearm();

    std::stop_source m_source;
};

// The orderly end of the process's tasks, when the application's state goes: stops every
// guard's tasks (and any task started meanwhile), then waits up to `limit` for the I/O pool's and
// the keyring thread's work to end while it delivers what the work and the stopped tasks post back
// to this thread, so that every task runs to its end and frees what it holds. Work still running
// when the limit passes (a request on a dead network) is left to the process's exit. Guards that
// outlive the call can start tasks again afterwards. Returns whether the pool ended in time. GUI
// thread.
bool finishAllTasks(std::chrono::milliseconds limit);
