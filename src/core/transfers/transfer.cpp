/*
 * Turns cumulative byte reports into counts and a smoothed speed, and holds the stop source
 * through which a cancel reaches the running operation. Each report updates the counts at once,
 * while the speed is measured against a stored baseline of time and bytes that moves only when a
 * sample is taken.
 */
#include "core/transfers/transfer.h"

#include "core/observed.h"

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
    // A report this early leaves the baseline alone, so the next sample spans the whole gap. A
    // clock set back makes dt negative and ends here too.
    if (dt <= kSpeedWindowSeconds)
        return;
    const double sample = double(transferred - m_lastBytes) / dt;
    // The first sample counts in full: 800,000 bytes in 0.5 s give 1,600,000. A next sample of
    // 600,000 then gives 0.4 * 600,000 + 0.6 * 1,600,000 = 1,200,000.
    setSpeed(m_speed == 0 ? sample : 0.4 * sample + 0.6 * m_speed);
    setLastUpdate(now);
    setLastBytes(transferred);
}

void Transfer::cancel()
{
    // Stop comes first, so a stateChanged listener already sees isCancelRequested() return true.
    m_stop.request_stop();
    if (m_state.isActive())
        setState(State::cancelled());
}

void Transfer::setState(const State &state)
{
    assignObserved(this, m_state, state, &Transfer::stateChanged);
}

void Transfer::setTransferredBytes(qint64 bytes)
{
    assignObserved(this, m_transferredBytes, bytes, &Transfer::transferredBytesChanged);
}

void Transfer::setTotalBytes(qint64 bytes)
{
    assignObserved(this, m_totalBytes, bytes, &Transfer::totalBytesChanged);
}

void Transfer::setSpeed(double speed)
{
    // A speed that is not a number never equals the old one, so it always signals.
    assignObserved(this, m_speed, speed, &Transfer::speedChanged);
}

void Transfer::setLastUpdate(const QDateTime &time)
{
    assignObserved(this, m_lastUpdate, time, &Transfer::lastUpdateChanged);
}

void Transfer::setLastBytes(qint64 bytes)
{
    assignObserved(this, m_lastBytes, bytes, &Transfer::lastBytesChanged);
}
