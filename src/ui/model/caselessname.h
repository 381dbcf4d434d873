#pragma once

#include <QString>
#include <QStringView>

// Text compared caselessly by whole letters: the composed (NFC) form of the full case folding of
// the canonical decomposition. "café" typed composed finds a name stored decomposed ("cafe" +
// U+0301), and "STRASSE" finds "Straße" (full folding turns "ß" into "ss", which
// QString::toCaseFolded does not); a plain letter never matches the base of an accented one
// ("cafe" does not find "café", "i" does not find "İ"). Compatibility forms stay distinct. Any
// thread.
namespace CaselessName {

QString fold(const QString &text);
// Whether the folded `text` holds the folded `needle` as whole letters: a hit followed by a mark
// that belongs to its last letter (a letter that has no composed form, such as "i" + U+0307, the
// fold of "İ") is part of another letter.
bool contains(QStringView text, QStringView needle);
// Whether the unit at `at` goes on the letter before it (a combining mark); false at the end.
bool continuesLetter(QStringView text, qsizetype at);

} // namespace CaselessName
