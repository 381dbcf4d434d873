#pragma once

#include "core/async/taskguard.h"
#include "core/transfers/transfer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

// The application's one queue of uploads and downloads. Each transfer runs in a GUI-thread task
// of its own that waits for a free slot (re-checking every poll interval, so a freed slot goes
// to whichever waiting transfer checks first), then runs the operation on the I/O pool. Progress
// reports come back to the GUI thread with at most one report per transfer on its way (they are
// cumulative, so none is lost). Lives on the GUI thread.
class TransferManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        int maxConcurrent READ maxConcurrent WRITE setMaxConcurrent NOTIFY maxConcurrentChanged)
    Q_PROPERTY(int runningCount READ runningCount NOTIFY runningCountChanged)

public:
    // (bytes so far, expected total; 0 or less: unknown). Callable from any thread.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Blocking work run on the I/O pool; throws on failure, CancelledError once stopped.
    using Operation = std::function<void(std::stop_token stop, Progress progress)>;
    // Called on the GUI thread for each transfer that completed without error.
    using CompletionHook = std::function<void(const std::shared_ptr<Transfer> &transfer)>;

    static constexpr std::chrono::milliseconds kAdmissionPollInterval{200};
    static constexpr int kDefaultMaxConcurrent = 4;

    explicit TransferManager(QObject *parent = nullptr);
    // Tests: a shorter admission poll interval.
    explicit TransferManager(std::chrono::milliseconds pollInterval, QObject *parent = nullptr);
    ~TransferManager() override;

    // Appends a queued transfer; its task starts after this returns.
    std::shared_ptr<Transfer> enqueue(Transfer::Kind kind, const QString &name,
                                      const QString &detail, qint64 totalBytes,
                                      Operation operation);

    const QList<std::shared_ptr<Transfer>> &transfers() const { return m_transfers; }
    // Queued and running transfers, in list order.
    QList<std::shared_ptr<Transfer>> activeTransfers() const;
    // Removes every finished transfer (one transfersChanged, also when none was removed).
    void clearFinished();
    // Cancels every queued and running transfer.
    void cancelAll();

    // Not validated: 0 admits nothing.
    int maxConcurrent() const { return m_maxConcurrent; }
    void setMaxConcurrent(int limit);
    int runningCount() const { return m_runningCount; }

    const CompletionHook &onTransferCompleted() const { return m_onTransferCompleted; }
    void setOnTransferCompleted(CompletionHook hook);

Q_SIGNALS:
    void transfersChanged();
    void maxConcurrentChanged();
    void runningCountChanged();

private:
    // The transfer's task. It touches the manager only while `alive` (the manager's guard) is
    // not stopped.
    static QCoro::Task<> run(TransferManager *manager, std::stop_token alive,
                             std::shared_ptr<Transfer> transfer, Operation operation);
    void setRunningCount(int count);

    std::chrono::milliseconds m_pollInterval;
    QList<std::shared_ptr<Transfer>> m_transfers;
    int m_maxConcurrent = kDefaultMaxConcurrent;
    int m_runningCount = 0;
    CompletionHook m_onTransferCompleted;
    TaskGuard m_tasks;
};
