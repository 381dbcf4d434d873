#include "ui/common/helpbutton.h"

#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/model/windows.h"

void openHelp(AppModel *model, Windows *windows, HelpTopic topic)
{
    model->setHelpTopic(topic);
    if (windows)
        windows->open(QStringLiteral("help"));
}

HelpButton::HelpButton(HelpTopic topic, AppModel *model, Windows *windows, QWidget *parent)
    : QToolButton(parent), m_topic(topic)
{
    setIcon(symbolIcon(Symbol::QuestionmarkCircle));
    setIconSize({16, 16});
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setTopic(topic);
    connect(this, &QToolButton::clicked, this,
            [this, model, windows] { openHelp(model, windows, m_topic); });
}

void HelpButton::setTopic(HelpTopic topic)
{
    m_topic = topic;
    setToolTip(QStringLiteral("Help: ") + title(topic));
}
