#pragma once

#include "ui/model/symbol.h"

#include <QColor>
#include <QString>

class Transfer;

// What the transfers window and bar say and show about one transfer. GUI thread.
namespace TransferTexts {

// "Waiting…", "<done> of <total>[ — <speed>]", the completed size, "Cancelled" or the failure's
// own message.
QString statusText(const Transfer &transfer);
// "<done> of <total>", then " — <speed>" once a speed is known, whatever the state.
QString progressText(const Transfer &transfer);
// The symbol of the transfer's state icon and its colour (the kind's while active).
Symbol stateSymbol(const Transfer &transfer);
QColor stateColor(const Transfer &transfer);
// The kind's symbol and colour: down in blue, up in orange.
Symbol kindSymbol(const Transfer &transfer);
QColor kindColor(const Transfer &transfer);
// The colour of a failure: red.
QColor failureColor();

} // namespace TransferTexts
