#pragma once

#include <QColor>
#include <QString>

class QPainter;

// Drawings of the symbols of the help, settings, transfers and about windows ("star", "key",
// "lock.shield", "gearshape", ...) on the 24 × 24 grid of symbolIcon(), in `color` with the pen
// already set. False for a symbol it has no drawing of. GUI thread.
bool drawMoreSymbol(QPainter &painter, const QString &symbol, const QColor &color);
