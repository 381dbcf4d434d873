/*
 * Blocks a running transfer operation on a condition variable until release() or a stop request;
 * the flag stays set, so an operation started after the release does not wait.
 */
#include "ui/support/heldoperation.h"

#include "core/error.h"

TransferManager::Operation HeldOperation::operation(qint64 done, qint64 total)
{
    // The closure shares ownership of the state, so it may outlive the HeldOperation.
    return
        [shared = m_shared, done, total](std::stop_token stop, TransferManager::Progress progress) {
            if (done > 0)
                progress(done, total);
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, stop, [&] { return shared->released; });
            // A stop that arrives together with the release counts as released.
            if (!shared->released)
                throw CancelledError();
        };
}

void HeldOperation::release()
{
    const std::lock_guard lock(m_shared->mutex);
    m_shared->released = true;
    m_shared->changed.notify_all();
}
