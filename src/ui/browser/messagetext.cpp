#include "ui/browser/messagetext.h"

#include "ui/common/selectabletext.h"

#include <QTextDocument>

#include <memory>

namespace {

// The width a message asks for before it wraps, in average characters.
constexpr int kPreferredCharacters = 80;
constexpr int kMinimumCharacters = 8;
// The most lines the bar grows to; a longer text scrolls inside it, so the listing stays in sight.
constexpr int kMaximumLines = 8;

} // namespace

MessageText::MessageText(QWidget *parent) : QTextEdit(parent)
{
    makeSelectableText(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MessageText::setText(const QString &text)
{
    setPlainText(text);
    updateGeometry();
}

int MessageText::heightForWidth(int width) const
{
    // Laid out on a copy: the shown document keeps the layout of the width it has now.
    const std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(qMax(1, width - 2 * frameWidth()));
    const int lines =
        qMin(qCeil(copy->size().height()), kMaximumLines * fontMetrics().lineSpacing());
    return qMax(fontMetrics().height(), lines) + 2 * frameWidth();
}

QSize MessageText::sizeHint() const
{
    // At 7 px a character the limit is 560: a text 300 px wide asks for 300, one of 1200 asks for
    // 560 and wraps.
    const int preferred = fontMetrics().averageCharWidth() * kPreferredCharacters;
    const int width = qMin(preferred, qCeil(document()->idealWidth()) + 2 * frameWidth());
    return QSize(width, heightForWidth(width));
}

QSize MessageText::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * kMinimumCharacters,
                 fontMetrics().height() + 2 * frameWidth());
}
