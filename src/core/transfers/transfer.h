#pragma once

#include "core/transfers/transferstate.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <stop_token>

// One upload or download as the user sees it: counts, state and a smoothed speed. Made only by
// TransferManager::enqueue and shared with the views as std::shared_ptr. GUI thread only:
// progress reaches it through the manager, already on the GUI thread. Every observed field
// signals only when its value changes.
class Transfer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)
    Q_PROPERTY(qint64 transferredBytes READ transferredBytes NOTIFY transferredBytesChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(qint64 lastBytes READ lastBytes NOTIFY lastBytesChanged)

public:
    enum class Kind { Upload, Download };
    using State = TransferState;

    // Speed samples are taken at most once per this window.
    static constexpr double kSpeedWindowSeconds = 0.4;

    Transfer(Kind kind, QString name, QString detail, qint64 totalBytes, QObject *parent = nullptr);

    const QUuid &id() const { return m_id; }
    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    const QString &detail() const { return m_detail; }

    qint64 totalBytes() const { return m_totalBytes; }
    qint64 transferredBytes() const { return m_transferredBytes; }
    const State &state() const { return m_state; }
    // Bytes per second; may be 0 or below (a retried request counts again from its start).
    double speed() const { return m_speed; }
    const std::optional<QDateTime> &lastUpdate() const { return m_lastUpdate; }
    qint64 lastBytes() const { return m_lastBytes; }

    // transferredBytes / totalBytes, unclamped; 0 while no total is known.
    double fractionCompleted() const;

    // Applies one cumulative report (bytes so far, expected total; a total of 0 or less keeps
    // the current one), whatever the state.
    void updateProgress(qint64 transferred, qint64 total);
    // The same at a given wall-clock time (tests).
    void updateProgress(qint64 transferred, qint64 total, const QDateTime &now);

    // Asks the running operation to stop and, while active, marks the transfer cancelled.
    void cancel();

    // Written by the queue.
    void setState(const State &state);
    void setTransferredBytes(qint64 bytes);
    // The token the queue's task and the operation watch; cancel() triggers it.
    std::stop_token stopToken() const { return m_stop.get_token(); }
    bool isCancelRequested() const { return m_stop.stop_requested(); }

Q_SIGNALS:
    void totalBytesChanged();
    void transferredBytesChanged();
    void stateChanged();
    void speedChanged();
    void lastUpdateChanged();
    void lastBytesChanged();

private:
    void setTotalBytes(qint64 bytes);
    void setSpeed(double speed);
    void setLastUpdate(const QDateTime &time);
    void setLastBytes(qint64 bytes);

    const QUuid m_id = QUuid::createUuid();
    const Kind m_kind;
    const QString m_name;
    const QString m_detail;
    qint64 m_totalBytes;
    qint64 m_transferredBytes = 0;
    State m_state;
    double m_speed = 0;
    std::optional<QDateTime> m_lastUpdate;
    qint64 m_lastBytes = 0;
    std::stop_source m_stop;
};
