/*
 * Keeps descriptions and windows in two maps under the same identifiers: add registers a
 * description, and the first open turns it into a top-level widget that later opens reuse. A
 * window destroyed elsewhere leaves a null QPointer, so the next open builds it again.
 */
#include "ui/app/windowrouter.h"

#include "ui/model/appmodel.h"

#include <QVBoxLayout>

WindowRouter::WindowRouter(QObject *parent) : QObject(parent) {}

WindowRouter::~WindowRouter()
{
    // The windows have no parent to delete them. An entry may be null, which delete ignores.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

void WindowRouter::add(const QString &identifier, WindowDescription description)
{
    m_descriptions.insert(identifier, std::move(description));
}

void WindowRouter::open(const QString &identifier)
{
    // An unknown identifier leaves a null entry here, which window() reports like a missing one.
    QPointer<QWidget> &window = m_windows[identifier];
    if (!window) {
        const auto description = m_descriptions.constFind(identifier);
        if (description == m_descriptions.constEnd())
            return;
        window = new QWidget;
        window->setWindowTitle(description->title);
        // Only the main window's closing ends the application.
        window->setAttribute(Qt::WA_QuitOnClose, false);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(description->makeContent());
        if (description->fixedSize) {
            window->setFixedSize(*description->fixedSize);
            // A size it cannot change offers no maximise.
            window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint);
        } else {
            // QSize::isEmpty is true when either side is zero or less, so 400 by 0 also counts as
            // none.
            if (!description->minimumSize.isEmpty())
                window->setMinimumSize(description->minimumSize);
            if (!description->defaultSize.isEmpty())
                window->resize(description->defaultSize);
        }
    }
    // A plain show() would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void WindowRouter::openHelp(HelpTopic topic)
{
    // The topic is set before the window is made or shown; without a model the window still opens.
    if (m_model)
        m_model->setHelpTopic(topic);
    open(QString::fromLatin1(kHelp));
}

QWidget *WindowRouter::window(const QString &identifier) const
{
    return m_windows.value(identifier).data();
}
