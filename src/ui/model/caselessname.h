#pragma once

#include <QString>

// Text compared canonically and caselessly, as Unicode's canonical caseless match defines it: the
// canonical decomposition of the full case folding of the canonical decomposition. "café" typed
// composed finds a name stored decomposed ("cafe" + U+0301), and "STRASSE" finds "Straße" (full
// folding turns "ß" into "ss", which QString::toCaseFolded does not). Compatibility forms stay
// distinct. Any thread.
namespace CaselessName {

QString fold(const QString &text);

} // namespace CaselessName
