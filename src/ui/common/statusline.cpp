/*
 * Shows a status text beside an optional symbol, both in one colour. set() replaces symbol,
 * colour, text and format together, so nothing of an earlier status remains; Markdown passes
 * through markdownToLabelHtml() first.
 */
#include "ui/common/statusline.h"

#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocument>

// Lets QTextDocument convert the Markdown, then cuts the paragraph's inner markup out of the full
// page it writes. If no paragraph is found, the source is returned escaped, so it still shows
// literally in a rich-text label.
QString markdownToLabelHtml(const QString &markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    // A label shows a fragment, not a page: take the first block's inner markup.
    QString html = document.toHtml();
    static const QRegularExpression body(QStringLiteral("<p[^>]*>(.*)</p>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    return match.hasMatch() ? match.captured(1) : markdown.toHtmlEscaped();
}

StatusLine::StatusLine(QWidget *parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_label(new QLabel(this))
{
    setTextStyle(m_label, TextStyle::Caption);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);
}

void StatusLine::set(std::optional<Symbol> symbol, const QColor &color, const QString &text,
                     bool markdown)
{
    // The source is kept, so text() returns the Markdown as given and not the generated HTML.
    m_text = text;
    // The symbol is as tall as one line of the caption font.
    const int side = m_label->fontMetrics().height();
    m_icon->setPixmap(symbol ? symbolIcon(*symbol, color).pixmap(side, side) : QPixmap());
    m_icon->setVisible(symbol.has_value());
    setTextColor(m_label, color);
    if (markdown) {
        m_label->setTextFormat(Qt::RichText);
        m_label->setText(markdownToLabelHtml(text));
    } else {
        m_label->setTextFormat(Qt::PlainText);
        m_label->setText(text);
    }
}

// Replaces the label's whole set of interaction flags, whichever value is passed.
void StatusLine::setSelectable(bool selectable)
{
    m_label->setTextInteractionFlags(selectable
                                         ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::NoTextInteraction);
}
