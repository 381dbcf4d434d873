/*
 * Feeds queued transfers into a limited number of slots. enqueue puts a transfer in the list, the
 * active map and the waiting line, then posts an admission; admitWaiting gives free slots to the
 * front of the line and starts run for each. run awaits the operation on the pool, settles the
 * transfer's state, returns the slot and calls admitWaiting again. Separately, a finishing state
 * reaches transferStateChanged, which takes the transfer out of the active map and counts a
 * failure. The lists and counters have no lock and rely on staying on the GUI thread.
 */
#include "core/transfers/transfermanager.h"

#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/transfers/progressrelay.h"

namespace {

// An exception_ptr shows its type only when rethrown. `error` must not be null; run asks only
// after it caught something.
bool isCancellation(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

TransferManager::TransferManager(QObject *parent) : QObject(parent) {}

TransferManager::~TransferManager() = default;

std::shared_ptr<Transfer> TransferManager::enqueue(Transfer::Kind kind, const QString &name,
                                                   const QString &detail, qint64 totalBytes,
                                                   Operation operation)
{
    auto transfer = std::make_shared<Transfer>(kind, name, detail, totalBytes);
    // The key into m_active: numbers only grow, so the map's first entry is the earliest one still
    // active. The connection captures the number, since a shared_ptr held by the transfer's own
    // connection would keep it alive.
    const quint64 sequence = m_nextSequence++;
    connect(transfer.get(), &Transfer::stateChanged, this,
            [this, sequence] { transferStateChanged(sequence); });
    m_transfers.append(transfer);
    m_active.emplace(sequence, transfer);
    m_waiting.push_back({transfer, std::move(operation)});
    Q_EMIT transferAdded(transfer);
    Q_EMIT transfersChanged();
    Q_EMIT activeTransfersChanged();
    // The transfer starts once enqueue has returned.
    scheduleAdmission();
    return transfer;
}

void TransferManager::scheduleAdmission()
{
    // Three enqueue calls in one turn of the event loop post one admitWaiting, which then serves
    // all three.
    if (m_admissionScheduled)
        return;
    m_admissionScheduled = true;
    QMetaObject::invokeMethod(this, &TransferManager::admitWaiting, Qt::QueuedConnection);
}

void TransferManager::admitWaiting()
{
    // Cleared before the loop, so a listener that enqueues during it can post another pass.
    m_admissionScheduled = false;
    while (!m_waiting.empty()) {
        // Taken out of the line before anything signals: a listener may enqueue or cancel.
        if (m_waiting.front().transfer->isCancelRequested() ||
            m_waiting.front().transfer->state() != Transfer::State::queued()) {
            const std::shared_ptr<Transfer> dropped = std::move(m_waiting.front().transfer);
            m_waiting.pop_front();
            if (dropped->state() == Transfer::State::queued())
                dropped->setState(Transfer::State::cancelled());
            continue;
        }
        // If the limit drops from 4 to 2 while 4 run, nothing is admitted until the count has
        // fallen to 1.
        if (m_runningCount >= m_maxConcurrent)
            return;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The count and the state change together, so no other transfer takes this slot.
        setRunningCount(m_runningCount + 1);
        next.transfer->setState(Transfer::State::running());
        run(std::move(next.transfer), std::move(next.operation));
    }
}

void TransferManager::transferStateChanged(quint64 sequence)
{
    const auto active = m_active.find(sequence);
    if (active == m_active.end() || !active->second->state().isFinished())
        return;
    // Read before the erase, which invalidates the iterator. A transfer that signals again later
    // finds no entry, so its failure counts once.
    const bool failed = active->second->state().phase == Transfer::State::Phase::Failed;
    m_active.erase(active);
    Q_EMIT activeTransfersChanged();
    if (failed)
        setUnseenFailureCount(m_unseenFailures + 1);
}

QCoro::Task<> TransferManager::run(std::shared_ptr<Transfer> transfer, Operation operation)
{
    // Taken before the first suspension: the manager may be destroyed while the work runs, and
    // this local copy can still be asked without touching `this`.
    const std::stop_token alive = m_tasks.token();
    ProgressRelay relay([weak = std::weak_ptr<Transfer>(transfer)](qint64 done, qint64 total) {
        if (const auto target = weak.lock())
            target->updateProgress(done, total);
    });
    const std::stop_token stop = transfer->stopToken();
    std::exception_ptr failure;
    auto work = runOnPool([operation, stop, relay]() {
        operation(stop, [relay](qint64 done, qint64 total) mutable { relay.report(done, total); });
    });
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reports still on their way would move a finished transfer's counts.
    relay.close();
    if (alive.stop_requested())
        co_return;

    if (!failure) {
        transfer->setState(Transfer::State::completed());
        transfer->setTransferredBytes(transfer->totalBytes());
    } else if (isCancellation(failure) || transfer->isCancelRequested()) {
        // Once a cancel is requested, an error of any type counts as cancelled and does not raise
        // the failure count. Work that still ended without error counts as completed.
        transfer->setState(Transfer::State::cancelled());
    } else {
        transfer->setState(Transfer::State::failed(errorText(failure)));
    }
    if (!failure && m_onTransferCompleted) {
        try {
            m_onTransferCompleted(transfer);
        } catch (...) {
            // The hook's own failure must not keep the slot taken.
        }
        // The hook may have ended the queue.
        if (alive.stop_requested())
            co_return;
    }
    // The slot is held until the hook returns. With 4 of 4 running, the count goes to 3 here and
    // admitWaiting brings it back to 4 if another transfer waits.
    setRunningCount(m_runningCount - 1);
    // At once, not on the next turn of the event loop: a folder of small files keeps every slot
    // full. The line is still the GUI thread's, so a transfer cancelled while it waits never runs.
    admitWaiting();
}

QList<std::shared_ptr<Transfer>> TransferManager::activeTransfers() const
{
    QList<std::shared_ptr<Transfer>> active;
    active.reserve(qsizetype(m_active.size()));
    for (const auto &entry : m_active)
        active.append(entry.second);
    return active;
}

std::shared_ptr<Transfer> TransferManager::firstActiveTransfer() const
{
    return m_active.empty() ? nullptr : m_active.begin()->second;
}

void TransferManager::clearFinished()
{
    const auto removed = m_transfers.removeIf([this](const auto &transfer) {
        if (!transfer->state().isFinished())
            return false;
        // Others may still hold the transfer, and its later signals must not reach the manager. A
        // finished one still in m_waiting stays there until admitWaiting drops it.
        transfer->disconnect(this);
        return true;
    });
    if (removed > 0)
        Q_EMIT finishedCleared();
    Q_EMIT transfersChanged();
    markFailuresSeen();
}

void TransferManager::markFailuresSeen()
{
    setUnseenFailureCount(0);
}

void TransferManager::cancelAll()
{
    // A copy: a cancel may reach code that changes the list.
    const QList<std::shared_ptr<Transfer>> transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->state().isActive())
            transfer->cancel();
    }
}

void TransferManager::setMaxConcurrent(int limit)
{
    // Compared first, as the assignment overwrites the old limit.
    const bool raised = limit > m_maxConcurrent;
    assignObserved(this, m_maxConcurrent, limit, &TransferManager::maxConcurrentChanged);
    if (raised)
        scheduleAdmission();
}

void TransferManager::setOnTransferCompleted(CompletionHook hook)
{
    m_onTransferCompleted = std::move(hook);
}

void TransferManager::setRunningCount(int count)
{
    assignObserved(this, m_runningCount, count, &TransferManager::runningCountChanged);
}

void TransferManager::setUnseenFailureCount(int count)
{
    assignObserved(this, m_unseenFailures, count, &TransferManager::unseenFailureCountChanged);
}
