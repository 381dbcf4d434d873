/*
 * Turns text into a rich tooltip that shows it literally: the text is split at line breaks, each
 * paragraph is wrapped with the tooltip's own font, and the result is joined and escaped. Escaping
 * comes last, so the wrapping measures the characters the user sees and not their entities.
 */
#include "ui/common/plaintext.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>

namespace {

constexpr int kToolTipCharacters = 80;

QString withoutTrailingSpace(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QFont font = QToolTip::font();
    const int width = QFontMetrics(font).averageCharWidth() * kToolTipCharacters;
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        // Blank lines are kept: "a", an empty line and "b" stay three lines.
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A wrapped line includes the space it was broken at, which preformatted text would
            // otherwise show as extra width.
            lines.append(withoutTrailingSpace(paragraph.mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }
    // "pre": the tooltip keeps the lines as broken here and wraps none of them again.
    return QStringLiteral("<p style='white-space:pre'>") +
           lines.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</p>");
}
