/*
 * Copies a text one code point at a time and writes controls and reordering characters as
 * backslash escapes. A backslash already in the text is copied unchanged, so the result is for
 * reading and cannot be turned back.
 */
#include "ui/common/visiblecontrols.h"

#include <QList>

namespace {

bool reordersText(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString visibleControls(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == U'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == U'\r') {
            shown += QStringLiteral("\\r");
        } else if (QChar::category(c) == QChar::Other_Control || reordersText(c) || c == 0x2028 ||
                   c == 0x2029) {
            shown += QStringLiteral("\\u") +
                     QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return shown;
}
