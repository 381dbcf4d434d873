#include "core/transfers/transfermanager.h"

#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/transfers/progressrelay.h"

namespace {

QString failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CairnboxError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("The operation could not be completed.");
    }
}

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

TransferManager::TransferManager(QObject *parent) : TransferManager(kAdmissionPollInterval, parent)
{}

TransferManager::TransferManager(std::chrono::milliseconds pollInterval, QObject *parent)
    : QObject(parent), m_pollInterval(pollInterval)
{}

TransferManager::~TransferManager() = default;

std::shared_ptr<Transfer> TransferManager::enqueue(Transfer::Kind kind, const QString &name,
                                                   const QString &detail, qint64 totalBytes,
                                                   Operation operation)
{
    auto transfer = std::make_shared<Transfer>(kind, name, detail, totalBytes);
    m_transfers.append(transfer);
    Q_EMIT transfersChanged();
    // The task starts once enqueue has returned.
    QMetaObject::invokeMethod(
        this,
        [this, transfer, operation = std::move(operation)]() mutable {
            run(this, m_tasks.token(), std::move(transfer), std::move(operation));
        },
        Qt::QueuedConnection);
    return transfer;
}

QCoro::Task<> TransferManager::run(TransferManager *manager, std::stop_token alive,
                                   std::shared_ptr<Transfer> transfer, Operation operation)
{
    // Admission: the check and the increment below run without a suspension point between
    // them, so two waiting transfers never take the same slot.
    while (true) {
        if (alive.stop_requested())
            co_return; // the queue is gone or quitting; the transfer stays queued
        if (manager->m_runningCount < manager->m_maxConcurrent || transfer->isCancelRequested())
            break;
        auto poll = sleepPrecisely(manager->m_pollInterval, alive);
        co_await poll;
    }
    if (transfer->isCancelRequested() || transfer->state() != Transfer::State::queued()) {
        if (transfer->state() == Transfer::State::queued())
            transfer->setState(Transfer::State::cancelled());
        co_return;
    }
    manager->setRunningCount(manager->m_runningCount + 1);
    transfer->setState(Transfer::State::running());

    ProgressRelay relay([weak = std::weak_ptr<Transfer>(transfer)](qint64 done, qint64 total) {
        if (const auto target = weak.lock())
            target->updateProgress(done, total);
    });
    const std::stop_token stop = transfer->stopToken();
    std::exception_ptr failure;
    // The work is built outside the co_await expression: g++ 12 mishandles captures made
    // inside it.
    auto work = [operation, stop, relay]() {
        operation(stop, [relay](qint64 done, qint64 total) mutable { relay.report(done, total); });
    };
    try {
        co_await runOnPool(std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    // Reports still on their way would move a finished transfer's counts.
    relay.close();

    if (!failure) {
        transfer->setState(Transfer::State::completed());
        transfer->setTransferredBytes(transfer->totalBytes());
    } else if (isCancellation(failure) || transfer->isCancelRequested()) {
        transfer->setState(Transfer::State::cancelled());
    } else {
        transfer->setState(Transfer::State::failed(failureText(failure)));
    }
    if (alive.stop_requested())
        co_return;
    if (!failure && manager->m_onTransferCompleted) {
        try {
            manager->m_onTransferCompleted(transfer);
        } catch (...) {
            // The hook's own failure must not keep the slot taken.
        }
    }
    if (!alive.stop_requested())
        manager->setRunningCount(manager->m_runningCount - 1);
}

QList<std::shared_ptr<Transfer>> TransferManager::activeTransfers() const
{
    QList<std::shared_ptr<Transfer>> active;
    for (const auto &transfer : m_transfers) {
        if (transfer->state().isActive())
            active.append(transfer);
    }
    return active;
}

void TransferManager::clearFinished()
{
    m_transfers.removeIf([](const auto &transfer) { return transfer->state().isFinished(); });
    Q_EMIT transfersChanged();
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
    assignObserved(this, m_maxConcurrent, limit, &TransferManager::maxConcurrentChanged);
}

void TransferManager::setOnTransferCompleted(CompletionHook hook)
{
    m_onTransferCompleted = std::move(hook);
}

void TransferManager::setRunningCount(int count)
{
    assignObserved(this, m_runningCount, count, &TransferManager::runningCountChanged);
}
