#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

// Draws the round state symbols of the transfer views ("arrow.down.circle.fill",
// "arrow.up.circle.fill", "checkmark.circle.fill", "slash.circle",
// "exclamationmark.circle.fill", "xmark.circle.fill") into `rect` in `color`. GUI thread.
void paintTransferSymbol(QPainter &painter, const QRectF &rect, const QString &symbol,
                         const QColor &color);
