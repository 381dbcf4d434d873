/*
 * Keeps the full name and its surroundings apart from the text QLabel shows, and has fit() work
 * out that text again whenever the name, the width or the font changes.
 */
#include "ui/common/elidedlabel.h"

#include "ui/common/plaintext.h"

#include <QEvent>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // As wide as the layout allows: the text follows the width, never the other way round.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setName(const QString &name, const QString &before, const QString &after)
{
    m_name = name;
    m_before = before;
    m_after = after;
    fit();
}

// Measured from the whole text, as QLabel's own hint would shrink with the cut one.
QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_before + m_name + m_after), QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fit();
}

void ElidedLabel::fit()
{
    const QFontMetrics metrics = fontMetrics();
    const int width = contentsRect().width();
    const QString whole = m_before + m_name + m_after;
    QString shown = whole;
    // A label never laid out has no width of its own yet.
    const bool laidOut = testAttribute(Qt::WA_Resized) || isVisible();
    if (laidOut && metrics.horizontalAdvance(whole) > width) {
        // At width 200 with 60 taken by the surrounding text, the name gets 140. At width 50
        // nothing is left for it, so the joined text is cut as one.
        const int room = width - metrics.horizontalAdvance(m_before + m_after);
        shown = room > 0 ? m_before + metrics.elidedText(m_name, Qt::ElideMiddle, room) + m_after
                         : metrics.elidedText(whole, Qt::ElideMiddle, width);
    }
    setToolTip(shown != whole ? plainToolTip(m_name) : QString());
    setText(shown);
}
