#include "ui/model/caselessname.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace CaselessName {

namespace {

const UChar *units(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.constData());
}

// Fills `result` by `write` (an ICU call taking a buffer and its capacity), first with room for
// `expected` units and, if ICU asks for more, once again with what it asked for.
template <typename Write> bool written(QString &result, qsizetype expected, Write write)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        result.resize(expected);
        const int32_t length =
            write(reinterpret_cast<UChar *>(result.data()), int32_t(result.size()), &status);
        if (U_SUCCESS(status)) {
            result.truncate(length);
            return true;
        }
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return false;
        expected = length;
    }
    return false;
}

// `text` in the form `normalizer` makes; `text` itself where that fails.
QString normalized(const UNormalizer2 *normalizer, const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    // Already in that form: nothing to copy (most names).
    const int32_t span =
        unorm2_spanQuickCheckYes(normalizer, units(text), int32_t(text.size()), &status);
    if (U_FAILURE(status) || span == text.size())
        return text;
    QString result;
    const bool done =
        written(result, text.size() * 3, [&](UChar *out, int32_t room, UErrorCode *error) {
            return unorm2_normalize(normalizer, units(text), int32_t(text.size()), out, room,
                                    error);
        });
    return done ? result : text;
}

} // namespace

QString fold(const QString &text)
{
    // Most names are ASCII: every normal form is the text itself and folding is lowering.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        QString lowered = text;
        for (QChar &c : lowered) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
        }
        return lowered;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return text.normalized(QString::NormalizationForm_C).toCaseFolded();
    // Folding is defined on the decomposition (a mark such as U+0345 folds apart from its base).
    const QString decomposed = normalized(nfd, text);
    // Full folding grows a string at most threefold ("ΐ" becomes three code units).
    QString folded;
    const bool done =
        written(folded, decomposed.size() * 3, [&](UChar *out, int32_t room, UErrorCode *error) {
            return u_strFoldCase(out, room, units(decomposed), int32_t(decomposed.size()),
                                 U_FOLD_CASE_DEFAULT, error);
        });
    if (!done)
        folded = decomposed.toCaseFolded();
    // Composed, so a letter and its marks are one unit that a shorter text cannot match part of.
    return normalized(nfc, folded);
}

bool continuesLetter(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return false;
    char32_t unit = text.at(at).unicode();
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        unit = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
    switch (u_getIntPropertyValue(UChar32(unit), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_EXTEND:
    case U_GCB_SPACING_MARK:
    case U_GCB_ZWJ:
        return true;
    default:
        return false;
    }
}

bool contains(QStringView text, QStringView needle)
{
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(needle, from);
        if (at < 0)
            return false;
        if (!continuesLetter(text, at + needle.size()))
            return true;
        from = at + 1;
    }
}

} // namespace CaselessName
