/*
 * A small tool button that opens the help page of its current topic.
 */
#include "ui/common/helpbutton.h"

#include "ui/common/symbolicon.h"
#include "ui/model/windows.h"

HelpButton::HelpButton(HelpTopic topic, Windows *windows, QWidget *parent)
    : QToolButton(parent), m_topic(topic)
{
    setIcon(symbolIcon(Symbol::QuestionmarkCircle));
    setIconSize({16, 16});
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setTopic(topic);
    // Reads m_topic at the click, so a later setTopic() takes effect without reconnecting. A null
    // `windows` makes the click do nothing; otherwise it must outlive the button.
    connect(this, &QToolButton::clicked, this, [this, windows] {
        if (windows)
            windows->openHelp(m_topic);
    });
}

void HelpButton::setTopic(HelpTopic topic)
{
    m_topic = topic;
    setToolTip(QStringLiteral("Help: ") + title(topic));
}
