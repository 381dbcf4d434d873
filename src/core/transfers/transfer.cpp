#include "core/transfers/transfer.h"

Transfer::Transfer(Kind kind, QString name, QString detail, qint64 totalBytes, QObject *parent)
    : QObject(parent), m_kind(kind), m_name(std::move(name)), m_detail(std::move(detail)),
      m_totalBytes(totalBytes)
{}

double Transfer::fractionCompleted() const
{
    if (m_totalBytes <= 0)
        return 0;
    return double(m_transferredBytes) / double(m_totalBytes);
}

void Transfer::updateProgress(qint64 transferred, qint64 total)
{
    updateProgress(transferred, total, QDateTime::currentDateTimeUtc());
}

void Transfer::updateProgress(qint64 transferred, qint64 total, const QDateTime &now)
{
    if (total > 0)
        setTotalBytes(total);
    setTransferredBytes(transferred);
    if (!m_lastUpdate) {
        // The first report only sets the baseline.
        setLastUpdate(now);
        setLastBytes(transferred);
        return;
    }
    const double dt = double(m_lastUpdate->msecsTo(now)) / 1000.0;
    if (dt <= kSpeedWindowSeconds)
        return;
    const double sample = double(transferred - m_lastBytes) / dt;
    setSpeed(m_speed == 0 ? sample : 0.4 * sample + 0.6 * m_speed);
    setLastUpdate(now);
    setLastBytes(transferred);
}

void Transfer::cancel()
{
    m_stop.request_stop();
    if (m_state.isActive())
        setState(State::cancelled());
}

void Transfer::setState(const State &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void Transfer::setTransferredBytes(qint64 bytes)
{
    if (m_transferredBytes == bytes)
        return;
    m_transferredBytes = bytes;
    Q_EMIT transferredBytesChanged();
}

void Transfer::setTotalBytes(qint64 bytes)
{
    if (m_totalBytes == bytes)
        return;
    m_totalBytes = bytes;
    Q_EMIT totalBytesChanged();
}

void Transfer::setSpeed(double speed)
{
    // A speed that is not a number never equals the old one, so it always signals.
    if (m_speed == speed)
        return;
    m_speed = speed;
    Q_EMIT speedChanged();
}

void Transfer::setLastUpdate(const QDateTime &time)
{
    if (m_lastUpdate == time)
        return;
    m_lastUpdate = time;
    Q_EMIT lastUpdateChanged();
}

void Transfer::setLastBytes(qint64 bytes)
{
    if (m_lastBytes == bytes)
        return;
    m_lastBytes = bytes;
    Q_EMIT lastBytesChanged();
}
