#pragma once

#include "ui/model/helptopic.h"

#include <QToolButton>

class AppModel;
class Windows;

// Opens help at one article: the topic first, so an open help window switches to it as it comes
// to the front, then the "help" window. The Help menu, the welcome view, the about window and
// the help buttons all open help this way. GUI thread.
void openHelp(AppModel *model, Windows *windows, HelpTopic topic);

// The small round "?" button bound to one help article; its tooltip is "Help: " and the
// article's title. GUI thread.
class HelpButton : public QToolButton
{
    Q_OBJECT
public:
    HelpButton(HelpTopic topic, AppModel *model, Windows *windows, QWidget *parent = nullptr);

    HelpTopic topic() const { return m_topic; }
    void setTopic(HelpTopic topic);

private:
    HelpTopic m_topic;
};
