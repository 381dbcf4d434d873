#pragma once

#include "ui/app/systemservices.h"

#include <QObject>

#include <memory>

class AppCommands;
class AppModel;
class ContentView;
class QMainWindow;
class WindowRouter;

// The application: the one AppModel, the main window (content, menus, shortcuts) and the
// router of the other windows, all working on that model, for the life of the process. Closing
// the main window quits. Lives on the GUI thread.
class CairnboxApp : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMainMinimumWidth = 760;
    static constexpr int kMainMinimumHeight = 440;

    explicit CairnboxApp(ShellServices services = systemServices());
    ~CairnboxApp() override;

    AppModel *model() const { return m_model.get(); }
    QMainWindow *mainWindow() const { return m_mainWindow.get(); }
    ContentView *contentView() const { return m_contentView; }
    WindowRouter *windows() const { return m_windows.get(); }
    AppCommands *commands() const { return m_commands.get(); }

    // Shows the main window.
    void show();

private:
    void addWindows();

    // First, so the services every model and view gets name it.
    std::shared_ptr<WindowRouter> m_windows;
    ShellServices m_services;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<QMainWindow> m_mainWindow;
    ContentView *m_contentView;
    std::unique_ptr<AppCommands> m_commands;
};
