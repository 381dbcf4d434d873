#pragma once

#include "core/transfers/transfermanager.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// A transfer operation that works until the test releases it (then it completes) or the
// transfer is cancelled (then it ends with CancelledError, as the storage client does).
// Any thread.
class HeldOperation
{
public:
    // The operation to enqueue; it reports `done` of `total` once it has started.
    TransferManager::Operation operation(qint64 done = 0, qint64 total = 0);
    void release();

private:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool released = false;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
