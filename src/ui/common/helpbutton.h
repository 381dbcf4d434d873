#pragma once

#include "ui/model/helptopic.h"

#include <QToolButton>

class Windows;

// The small round "?" button bound to one help article; its tooltip is "Help: " and the
// article's title; a click opens help at it. GUI thread.
class HelpButton : public QToolButton
{
    Q_OBJECT
public:
    HelpButton(HelpTopic topic, Windows *windows, QWidget *parent = nullptr);

    HelpTopic topic() const { return m_topic; }
    void setTopic(HelpTopic topic);

private:
    HelpTopic m_topic;
};
