/*
 * Rebuilds a name from its code points, so a surrogate pair stays one character, and swaps control
 * and bidirectional characters for escapes.
 */
#include "ui/common/visiblename.h"

#include <QList>

namespace {

bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString escaped(char32_t c)
{
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        return QStringLiteral("\\u") +
               QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    }
}

} // namespace

QString visibleName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        // The two control ranges with DEL between them, then the line and paragraph separators.
        const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
        if (control || isBidiControl(c))
            shown += escaped(c);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}
