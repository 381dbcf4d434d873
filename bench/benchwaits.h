#pragma once

#include <QEventLoop>
#include <QList>
#include <QObject>

#include <functional>
#include <time.h>

// What the browser benchmarks share: a wait that sleeps between signals, and this thread's CPU
// time.

// Runs the event loop until `done` holds, asking again only when one of the signals of `sender`
// arrives: the loop sleeps in between.
template <typename Sender, typename... Signals>
void waitFor(const Sender *sender, const std::function<bool()> &done, Signals... signals)
{
    if (done())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    QList<QMetaObject::Connection> connections{QObject::connect(sender, signals, &loop, check)...};
    loop.exec();
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
}

inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
