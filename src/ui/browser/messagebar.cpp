/*
 * Builds a tinted strip with a warning symbol, a text and a close button. Its colours are mixed
 * from the window colour once, at construction. The button only emits closeClicked; taking the bar
 * away is left to the receiver.
 */
#include "ui/browser/messagebar.h"

#include "ui/common/symbolicon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

MessageBar::MessageBar(QWidget *parent)
    : QFrame(parent), m_text(new QLabel(this)), m_close(new QToolButton(this))
{
    // The style sheet selects by this name, so the background and border apply to the bar and not
    // to its children.
    setObjectName(QStringLiteral("messageBar"));
    // A soft amber that reads as a warning on light and dark window colours alike.
    const QColor window = palette().color(QPalette::Window);
    const QColor amber(0xF5, 0xB0, 0x1A);
    // A share of 0 gives a, 1 gives b. On a white window the blue channel of the background is 255
    // * 0.78 + 26 * 0.22, about 205.
    const auto mix = [](const QColor &a, const QColor &b, qreal share) {
        return QColor::fromRgbF(a.redF() * (1 - share) + b.redF() * share,
                                a.greenF() * (1 - share) + b.greenF() * share,
                                a.blueF() * (1 - share) + b.blueF() * share);
    };
    setStyleSheet(QStringLiteral("#messageBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(mix(window, amber, 0.22).name(), mix(window, amber, 0.6).name()));

    auto *icon = new QLabel(this);
    icon->setPixmap(symbolIcon(Symbol::ExclamationmarkTriangle, amber.darker(115)).pixmap(16, 16));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_close->setIcon(symbolIcon(Symbol::XMark));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close"));
    connect(m_close, &QToolButton::clicked, this, &MessageBar::closeClicked);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 6, 5);
    layout->setSpacing(8);
    // Symbol and button stay at the top when the text takes several lines.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_close, 0, Qt::AlignTop);
}

QString MessageBar::text() const
{
    return m_text->text();
}

void MessageBar::setText(const QString &text)
{
    m_text->setText(text);
}
