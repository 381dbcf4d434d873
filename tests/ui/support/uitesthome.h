#pragma once

#include <QString>
#include <QTemporaryDir>

// A home of the test process's own for what the code under test writes (the account and
// favorites files under XDG_DATA_HOME, the settings under XDG_CONFIG_HOME), so tests running in
// parallel never share them. Make it in initTestCase, before the first store or setting.
class UiTestHome
{
public:
    UiTestHome();

    // ~/.local/share/Cairnbox inside this home.
    QString dataFolder() const;
    // Removes the account and favorites files and every setting.
    void clear() const;

private:
    QTemporaryDir m_dir;
};
