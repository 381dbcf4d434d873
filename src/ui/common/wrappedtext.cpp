#include "ui/common/wrappedtext.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// A zero-width space: where a line may break when the text has no space to break at.
constexpr QChar kBreak(0x200B);

// The text with a break opportunity after each dot and slash, so an endpoint or a key breaks
// between its parts ("cloudflarestorage." / "com") before it breaks inside one.
QString withBreaks(QString text)
{
    // Runs backwards so that an insertion shifts only positions already visited.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == u'.' || text.at(i) == u'/')
            text.insert(i + 1, kBreak);
    }
    return text;
}

std::unique_ptr<QTextDocument> measure(const QString &text, const QFont &font, int width)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setPlainText(withBreaks(text));
    document->setTextWidth(width);
    return document;
}

} // namespace

WrappedText::WrappedText(const QString &text, QWidget *parent, int maxLines)
    : QTextEdit(parent), m_text(text), m_maxLines(maxLines)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainText(withBreaks(text));
    m_shown = text;
}

QSize WrappedText::sizeHint() const
{
    // 200 is a nominal width; layOut fixes the height once the real width is known.
    return {200, heightFor(m_shown, 200)};
}

void WrappedText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // The height set there can cause another resize. This settles, as the result depends on the
    // width alone.
    layOut(viewport()->width());
}

QMimeData *WrappedText::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    QString selected = textCursor().selectedText();
    selected.remove(kBreak);
    // Part of a cut text may hold the ellipsis, so any selection in it copies the whole text.
    data->setText(m_shown == m_text ? selected : m_text);
    return data;
}

void WrappedText::layOut(int width)
{
    QString shown = m_text;
    if (m_maxLines > 0 && lineCount(shown, width) > m_maxLines) {
        // Cut in the middle until the text fits the lines it may take.
        const QFontMetrics metrics(font());
        // Elision measures a single line, so the budget starts at the width of all lines together:
        // 600 for two lines of 300. Wrapping leaves line ends unused, so each round takes off one
        // average character.
        int budget = width * m_maxLines;
        do {
            budget -= metrics.averageCharWidth();
            shown = metrics.elidedText(m_text, Qt::ElideMiddle, budget);
        } while (budget > 0 && lineCount(shown, width) > m_maxLines);
    }
    // Setting the text drops the selection, so an unchanged text is left alone.
    if (m_shown != shown) {
        m_shown = shown;
        setPlainText(withBreaks(shown));
    }
    setFixedHeight(heightFor(shown, width));
}

int WrappedText::heightFor(const QString &text, int width) const
{
    return int(std::ceil(measure(text, font(), width)->size().height()));
}

int WrappedText::lineCount(const QString &text, int width) const
{
    const std::unique_ptr<QTextDocument> document = measure(text, font(), width);
    // A document lays its blocks out only when asked for its size.
    document->size();
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}
