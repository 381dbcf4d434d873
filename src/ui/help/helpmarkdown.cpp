/*
 * Turns one string of inline help Markdown into HTML in three passes. Code spans are cut out and
 * replaced by numbered placeholders while the text around them is escaped; then the emphasis
 * markers become tags, and last the code comes back in.
 */
#include "ui/help/helpmarkdown.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Replaces each closed pair of `marker` in escaped text by the tags.
QString pairs(const QString &text, const QString &marker, const QString &open, const QString &close)
{
    const QString quoted = QRegularExpression::escape(marker);
    // The lazy group needs at least one character and stops at the nearest closing marker.
    const QRegularExpression pattern(quoted + QStringLiteral("(.+?)") + quoted);
    QString result = text;
    result.replace(pattern, open + QStringLiteral("\\1") + close);
    return result;
}

} // namespace

QString helpInlineHtml(const QString &markdown)
{
    // Code spans first, kept out of the emphasis rules: their text is literal.
    QStringList codes;
    QString text;
    qsizetype at = 0;
    while (at < markdown.size()) {
        const qsizetype open = markdown.indexOf(u'`', at);
        const qsizetype close = open < 0 ? -1 : markdown.indexOf(u'`', open + 1);
        if (close < 0) {
            text += markdown.mid(at).toHtmlEscaped();
            break;
        }
        text += markdown.mid(at, open - at).toHtmlEscaped();
        // The number is the span's index in codes, so it is taken before the append.
        text += QStringLiteral("\u0001") + QString::number(codes.size()) + QStringLiteral("\u0002");
        codes.append(QStringLiteral("<code>") +
                     markdown.mid(open + 1, close - open - 1).toHtmlEscaped() +
                     QStringLiteral("</code>"));
        at = close + 1;
    }
    // Double markers go first: the single rule would turn **a** into <i>*a</i>*.
    text = pairs(text, QStringLiteral("**"), QStringLiteral("<b>"), QStringLiteral("</b>"));
    text = pairs(text, QStringLiteral("*"), QStringLiteral("<i>"), QStringLiteral("</i>"));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        text.replace(QStringLiteral("\u0001") + QString::number(i) + QStringLiteral("\u0002"),
                     codes.at(i));
    }
    return text;
}
