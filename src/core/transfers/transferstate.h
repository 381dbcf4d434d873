#pragma once

#include <QString>

// Where a transfer stands. Active while queued or running, finished once completed, failed or
// cancelled. A failure carries the text shown to the user. Plain value.
struct TransferState
{
    enum class Phase { Queued, Running, Completed, Failed, Cancelled };

    Phase phase = Phase::Queued;
    QString failureMessage; // Failed only

    static TransferState queued() { return {Phase::Queued, {}}; }
    static TransferState running() { return {Phase::Running, {}}; }
    static TransferState completed() { return {Phase::Completed, {}}; }
    static TransferState failed(QString message) { return {Phase::Failed, std::move(message)}; }
    static TransferState cancelled() { return {Phase::Cancelled, {}}; }

    bool isActive() const { return phase == Phase::Queued || phase == Phase::Running; }
    bool isFinished() const { return !isActive(); }

    bool operator==(const TransferState &) const = default;
};
