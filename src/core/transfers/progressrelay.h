#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <mutex>

// Carries cumulative progress reports (bytes so far, expected total) from worker threads to the
// GUI thread with at most one delivery posted at a time: a report that arrives while a delivery
// is on its way only replaces the value that delivery will apply. Made and closed on the GUI
// thread; copies share one relay, and report() may be called on any copy from any thread.
class ProgressRelay
{
public:
    using Apply = std::function<void(qint64 done, qint64 total)>;

    // `apply` runs on the GUI thread, once per delivery, with the latest report.
    explicit ProgressRelay(Apply apply);

    void report(qint64 done, qint64 total);
    // Deliveries still on their way after this apply nothing.
    void close();

    // Deliveries posted by every relay and not yet run (benchmarks watch the event queue by it).
    static int pendingDeliveries();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
