#include "ui/model/namecollation.h"

#include <QCollator>
#include <QLocale>

#include <unicode/ucol.h>

#include <memory>

namespace {

const QCollator &nameCollator()
{
    static const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

// The collator of nameCollator() as ICU's own: the same locale, strength (secondary: case
// ignored) and numeric mode as QCollator sets.
const UCollator *sharedSortKeyCollator()
{
    static const UCollator *const collator = [] {
        const QString locale = nameCollator().locale().bcp47Name().replace(u'-', u'_');
        UErrorCode status = U_ZERO_ERROR;
        UCollator *made = ucol_open(locale.toLatin1().constData(), &status);
        if (U_FAILURE(status))
            qFatal("ICU has no collator for %s", qPrintable(locale));
        ucol_setAttribute(made, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(made, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(made, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(made, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return made;
    }();
    return collator;
}

// Each thread works with a clone of its own: ICU gives no promise for one collator shared.
const UCollator *sortKeyCollator()
{
    struct Close
    {
        void operator()(UCollator *collator) const { ucol_close(collator); }
    };
    thread_local const std::unique_ptr<UCollator, Close> own = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *clone = ucol_clone(sharedSortKeyCollator(), &status);
        if (U_FAILURE(status))
            qFatal("ICU could not clone the name collator");
        return std::unique_ptr<UCollator, Close>(clone);
    }();
    return own.get();
}

} // namespace

namespace NameCollation {

int compare(const QString &a, const QString &b)
{
    return nameCollator().compare(a, b);
}

void appendSortKey(QByteArray &keys, const QString &name)
{
    const auto *text = reinterpret_cast<const UChar *>(name.constData());
    const qsizetype start = keys.size();
    // Most keys fit in this; a longer one is asked for again with its length.
    int32_t room = int32_t(name.size()) * 4 + 16;
    keys.resize(start + room);
    int32_t length = ucol_getSortKey(sortKeyCollator(), text, int32_t(name.size()),
                                     reinterpret_cast<uint8_t *>(keys.data() + start), room);
    if (length > room) {
        keys.resize(start + length);
        length = ucol_getSortKey(sortKeyCollator(), text, int32_t(name.size()),
                                 reinterpret_cast<uint8_t *>(keys.data() + start), length);
    }
    // The length counts the ending zero byte.
    keys.resize(start + qMax(length, 1));
    keys[keys.size() - 1] = '\0';
}

} // namespace NameCollation
