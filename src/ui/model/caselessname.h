#pragma once

#include <QString>

// Text compared caselessly by whole letters: the composed (NFC) form of the full case folding of
// the canonical decomposition. "café" typed composed finds a name stored decomposed ("cafe" +
// U+0301), and "STRASSE" finds "Straße" (full folding turns "ß" into "ss", which
// QString::toCaseFolded does not); a plain letter never matches the base of an accented one
// ("cafe" does not find "café"). Compatibility forms stay distinct. Any thread.
namespace CaselessName {

QString fold(const QString &text);

} // namespace CaselessName
