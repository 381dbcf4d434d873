#include "core/transfers/progressrelay.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>

namespace {

std::atomic<int> g_pendingDeliveries = 0;

} // namespace

struct ProgressRelay::Shared
{
    Apply apply;         // GUI thread only
    bool closed = false; // GUI thread only
    std::mutex mutex;
    qint64 done = 0;
    qint64 total = 0;
    bool pending = false;
};

ProgressRelay::ProgressRelay(Apply apply) : m_shared(std::make_shared<Shared>())
{
    m_shared->apply = std::move(apply);
}

void ProgressRelay::report(qint64 done, qint64 total)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->done = done;
        m_shared->total = total;
        if (m_shared->pending)
            return;
        m_shared->pending = true;
    }
    ++g_pendingDeliveries;
    // The application object lives on the GUI thread for the whole run, so the delivery always
    // lands there, whatever happened to the transfer meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [shared = m_shared] {
            --g_pendingDeliveries;
            qint64 done = 0;
            qint64 total = 0;
            {
                const std::lock_guard lock(shared->mutex);
                shared->pending = false;
                done = shared->done;
                total = shared->total;
            }
            if (!shared->closed)
                shared->apply(done, total);
        },
        Qt::QueuedConnection);
}

void ProgressRelay::close()
{
    m_shared->closed = true;
}

int ProgressRelay::pendingDeliveries()
{
    return g_pendingDeliveries;
}
