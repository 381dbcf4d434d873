#pragma once

#include "ui/model/helptopic.h"

#include <QString>

// Opens (or raises) one of the application's single-instance windows by identifier ("transfers",
// "help", "about", "settings"). The shell's window router is the application's; tests record.
// GUI thread.
class Windows
{
public:
    virtual ~Windows() = default;
    virtual void open(const QString &identifier) = 0;
    // Opens help at one article: the topic first, so an open help window switches to it as it
    // comes to the front, then the "help" window.
    virtual void openHelp(HelpTopic topic) = 0;
};
