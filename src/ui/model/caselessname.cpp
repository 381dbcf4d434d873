#include "ui/model/caselessname.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace CaselessName {

QString fold(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    if (decomposed.isEmpty())
        return decomposed;
    // Full folding grows a string at most threefold ("ΐ" becomes three code units).
    QString folded(decomposed.size() * 3, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()),
                      reinterpret_cast<const UChar *>(decomposed.constData()),
                      int32_t(decomposed.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return decomposed.toCaseFolded();
    folded.truncate(length);
    // Folding can compose again what decomposition split (and the reverse): decompose once more.
    return folded.normalized(QString::NormalizationForm_D);
}

} // namespace CaselessName
