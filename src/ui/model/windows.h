#pragma once

#include <QString>

// Opens (or raises) one of the application's single-instance windows by identifier ("transfers",
// "help", "about", "settings"). The shell's window router is the application's; tests record.
// GUI thread.
class Windows
{
public:
    virtual ~Windows() = default;
    virtual void open(const QString &identifier) = 0;
};
