#include "ui/app/windowrouter.h"

#include <QVBoxLayout>

WindowRouter::WindowRouter(QObject *parent) : QObject(parent) {}

WindowRouter::~WindowRouter()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

void WindowRouter::add(const QString &identifier, WindowSpec spec)
{
    m_specs.insert(identifier, std::move(spec));
}

void WindowRouter::open(const QString &identifier)
{
    QPointer<QWidget> &window = m_windows[identifier];
    if (!window) {
        const auto spec = m_specs.constFind(identifier);
        if (spec == m_specs.constEnd())
            return;
        window = new QWidget;
        window->setWindowTitle(spec->title);
        // Only the main window's closing ends the application.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(spec->makeContent());
        if (spec->fixedSize) {
            window->setFixedSize(*spec->fixedSize);
        } else {
            if (!spec->minimumSize.isEmpty())
                window->setMinimumSize(spec->minimumSize);
            if (!spec->defaultSize.isEmpty())
                window->resize(spec->defaultSize);
        }
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

QWidget *WindowRouter::window(const QString &identifier) const
{
    return m_windows.value(identifier).data();
}
