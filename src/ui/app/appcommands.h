#pragma once

#include "ui/model/helptopic.h"

#include <QHash>
#include <QObject>
#include <QString>

class AppModel;
class QAction;
class QMenuBar;
class UrlOpener;
class WindowRouter;

// The commands of the menu bar (File, View, Go, Help) and their shortcuts. Each shortcut works
// from every window of the application, but a focused text field keeps the keys it edits with.
// Whether a command is enabled follows the live model values. Keeps no state of its own.
// GUI thread.
class AppCommands : public QObject
{
    Q_OBJECT
public:
    AppCommands(AppModel *model, WindowRouter *windows, UrlOpener *urls, QObject *parent = nullptr);

    // Fills the bar with the four menus.
    void install(QMenuBar *bar);
    // The command of that object name ("newBucket", "back", "help", ...); null for none.
    QAction *action(const QString &name) const;

private:
    QAction *add(const QString &name, const QString &text, const QList<QKeySequence> &shortcuts,
                 std::function<void()> run);
    void updateEnabled();
    void openHelp(HelpTopic topic);
    void newBucket();

    AppModel *m_model;
    WindowRouter *m_windows;
    UrlOpener *m_urls;
    QHash<QString, QAction *> m_actions;
};
