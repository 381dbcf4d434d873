#pragma once

#include "ui/model/windows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppModel;

// Opens the application's single-instance windows by identifier ("transfers", "help", "about",
// and the settings window): the first open makes the window, later ones show it again and bring
// it to the front. Closing such a window only hides it, and never quits the application.
// GUI thread.
class WindowRouter : public QObject, public Windows
{
    Q_OBJECT
public:
    static constexpr char kTransfers[] = "transfers";
    static constexpr char kHelp[] = "help";
    static constexpr char kAbout[] = "about";
    static constexpr char kSettings[] = "settings";

    struct WindowDescription
    {
        QString title;
        std::function<QWidget *()> makeContent;
        QSize minimumSize;              // empty: none
        QSize defaultSize;              // empty: the content's own
        std::optional<QSize> fixedSize; // the user cannot resize it
    };

    explicit WindowRouter(QObject *parent = nullptr);
    ~WindowRouter() override;

    void add(const QString &identifier, WindowDescription description);
    // The model whose help topic openHelp sets; the shell makes the router before its model.
    void setModel(AppModel *model) { m_model = model; }
    void open(const QString &identifier) override;
    void openHelp(HelpTopic topic) override;
    // The window, once it was opened; null before.
    QWidget *window(const QString &identifier) const;

private:
    AppModel *m_model = nullptr;
    QHash<QString, WindowDescription> m_descriptions;
    QHash<QString, QPointer<QWidget>> m_windows;
};
