#pragma once

#include "core/async/taskguard.h"
#include "core/transfers/transfer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

// The application's one queue of uploads and downloads. Waiting transfers wait in one line in
// the order they were enqueued; whenever a slot frees or the limit rises, the next ones in line
// are admitted (no transfer polls, so thousands can wait at no cost). An admitted transfer runs in
// a GUI-thread task of its own whose operation works on the I/O pool. Progress reports come back
// to the GUI thread with at most one report per transfer on its way (they are cumulative, so none
// is lost). Lives on the GUI thread.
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

    static constexpr int kDefaultMaxConcurrent = 4;

    explicit TransferManager(QObject *parent = nullptr);
    ~TransferManager() override;

    // Appends a queued transfer; its task starts after this returns.
    std::shared_ptr<Transfer> enqueue(Transfer::Kind kind, const QString &name,
                                      const QString &detail, qint64 totalBytes,
                                      Operation operation);

    const QList<std::shared_ptr<Transfer>> &transfers() const { return m_transfers; }
    // Queued and running transfers, in list order.
    QList<std::shared_ptr<Transfer>> activeTransfers() const;
    // How many transfers are queued or running, and the earliest-enqueued of them (null when
    // none is); both without walking the list.
    int activeCount() const { return int(m_active.size()); }
    std::shared_ptr<Transfer> firstActiveTransfer() const;
    // Removes every finished transfer (one transfersChanged, also when none was removed); the
    // failures it removes count as seen.
    void clearFinished();
    // How many transfers failed since the user last saw the list (markFailuresSeen) or cleared
    // it: what keeps the main window telling of them.
    int unseenFailureCount() const { return m_unseenFailures; }
    void markFailuresSeen();
    // Cancels every queued and running transfer.
    void cancelAll();

    // Not validated: 0 admits nothing.
    int maxConcurrent() const { return m_maxConcurrent; }
    void setMaxConcurrent(int limit);
    int runningCount() const { return m_runningCount; }

    const CompletionHook &onTransferCompleted() const { return m_onTransferCompleted; }
    void setOnTransferCompleted(CompletionHook hook);

Q_SIGNALS:
    // Any change of the list (also sent with each of the two signals below).
    void transfersChanged();
    // `transfer` was appended at the end of the list.
    void transferAdded(const std::shared_ptr<Transfer> &transfer);
    // clearFinished() removed every finished transfer.
    void finishedCleared();
    // activeCount() or firstActiveTransfer() changed.
    void activeTransfersChanged();
    void maxConcurrentChanged();
    void runningCountChanged();
    void unseenFailureCountChanged();

private:
    struct Waiting
    {
        std::shared_ptr<Transfer> transfer;
        Operation operation;
    };

    // The admitted transfer's task: it settles the transfer, gives its slot back and admits the
    // next. Once the manager's guard has stopped (the queue is gone, or the application ends),
    // it writes nothing: the transfer is abandoned as it stands.
    QCoro::Task<> run(std::shared_ptr<Transfer> transfer, Operation operation);
    // Admits waiting transfers in line order while slots are free, once the event loop is back.
    void scheduleAdmission();
    void admitWaiting();
    void transferStateChanged(quint64 sequence);
    void setRunningCount(int count);
    void setUnseenFailureCount(int count);

    QList<std::shared_ptr<Transfer>> m_transfers;
    std::deque<Waiting> m_waiting;
    // Queued and running transfers by the order they were enqueued.
    std::map<quint64, std::shared_ptr<Transfer>> m_active;
    quint64 m_nextSequence = 0;
    bool m_admissionScheduled = false;
    int m_maxConcurrent = kDefaultMaxConcurrent;
    int m_runningCount = 0;
    int m_unseenFailures = 0;
    CompletionHook m_onTransferCompleted;
    TaskGuard m_tasks;
};
