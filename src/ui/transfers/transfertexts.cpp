/*
 * Turns a transfer's phase and kind into the words, symbol and colour shown for it. Nothing is
 * kept between calls, so a caller asks again after the transfer changes. The state functions
 * switch on the phase and pass a queued or running transfer on to the kind functions, while the
 * running text comes from progressText.
 */
#include "ui/transfers/transfertexts.h"

#include "core/transfers/transfer.h"
#include "ui/common/formatters.h"

#include <QGuiApplication>
#include <QPalette>

namespace TransferTexts {

QString progressText(const Transfer &transfer)
{
    QString text = Formatters::byteCount(transfer.transferredBytes()) + QStringLiteral(" of ") +
                   Formatters::byteCount(transfer.totalBytes());
    // A speed of zero or less adds nothing, so the text then ends after the total.
    if (transfer.speed() > 0)
        text += QStringLiteral(" \u2014 ") + Formatters::speed(transfer.speed());
    return text;
}

QString statusText(const Transfer &transfer)
{
    switch (transfer.state().phase) {
    case TransferState::Phase::Queued:
        return QStringLiteral("Waiting\u2026");
    case TransferState::Phase::Running:
        return progressText(transfer);
    case TransferState::Phase::Completed:
        return Formatters::byteCount(transfer.totalBytes());
    case TransferState::Phase::Cancelled:
        return QStringLiteral("Cancelled");
    case TransferState::Phase::Failed:
        return transfer.state().failureMessage;
    }
    // With no default case above, a compiler can warn when a phase is added; a value matching no
    // case gives an empty string.
    return {};
}

Symbol kindSymbol(const Transfer &transfer)
{
    return transfer.kind() == Transfer::Kind::Download ? Symbol::ArrowDownCircle
                                                       : Symbol::ArrowUpCircle;
}

QColor kindColor(const Transfer &transfer)
{
    return transfer.kind() == Transfer::Kind::Download ? QColor(0x0a, 0x84, 0xff)
                                                       : QColor(0xff, 0x95, 0x00);
}

Symbol stateSymbol(const Transfer &transfer)
{
    switch (transfer.state().phase) {
    case TransferState::Phase::Queued:
    case TransferState::Phase::Running:
        return kindSymbol(transfer);
    case TransferState::Phase::Completed:
        return Symbol::CheckmarkCircle;
    case TransferState::Phase::Cancelled:
        return Symbol::SlashCircle;
    case TransferState::Phase::Failed:
        return Symbol::ExclamationmarkCircle;
    }
    return {};
}

QColor stateColor(const Transfer &transfer)
{
    switch (transfer.state().phase) {
    case TransferState::Phase::Queued:
    case TransferState::Phase::Running:
        return kindColor(transfer);
    case TransferState::Phase::Completed:
        return QColor(0x34, 0xc7, 0x59);
    case TransferState::Phase::Cancelled:
        // Read from the application palette at each call, so this colour follows a theme change
        // while the others are fixed. It needs a QGuiApplication.
        return QGuiApplication::palette().color(QPalette::PlaceholderText);
    case TransferState::Phase::Failed:
        return failureColor();
    }
    return {};
}

QColor failureColor()
{
    return QColor(0xff, 0x3b, 0x30);
}

} // namespace TransferTexts
