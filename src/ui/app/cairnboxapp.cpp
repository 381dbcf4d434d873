#include "ui/app/cairnboxapp.h"

#include "ui/about/aboutview.h"
#include "ui/app/appcommands.h"
#include "ui/app/contentview.h"
#include "ui/app/windowrouter.h"
#include "ui/common/visiblecontrols.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/settings/settingsview.h"
#include "ui/transfers/transfersview.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {

constexpr QSize kMainDefaultSize(1000, 640);

} // namespace

CairnboxApp::CairnboxApp(ShellServices services)
    : m_services(std::move(services)), m_model(std::make_unique<AppModel>(m_services)),
      m_windows(std::make_shared<WindowRouter>()), m_mainWindow(std::make_unique<QMainWindow>())
{
    if (!m_services.windows)
        m_services.windows = m_windows;
    // After the router is in the services: the welcome view and the sheets open help through it.
    m_contentView = new ContentView(m_model.get(), m_services);
    addWindows();
    m_mainWindow->setWindowTitle(QStringLiteral("Cairnbox"));
    // The open bucket names the window; an untitled window is nameless in task bars.
    connect(m_model->browser(), &BrowserModel::bucketChanged, m_mainWindow.get(), [this] {
        const std::optional<QString> &bucket = m_model->browser()->bucket();
        m_mainWindow->setWindowTitle(bucket ? visibleControls(*bucket)
                                            : QStringLiteral("Cairnbox"));
    });
    m_mainWindow->setMinimumSize(kMainMinimumWidth, kMainMinimumHeight);
    m_mainWindow->resize(kMainDefaultSize);
    m_mainWindow->setCentralWidget(m_contentView);
    m_commands =
        std::make_unique<AppCommands>(m_model.get(), m_windows.get(), m_services.urls.get());
    m_commands->install(m_mainWindow->menuBar());
}

CairnboxApp::~CairnboxApp() = default;

void CairnboxApp::addWindows()
{
    AppModel *model = m_model.get();
    m_windows->add(QString::fromLatin1(WindowRouter::kTransfers),
                   {QStringLiteral("Transfers"), [model] { return new TransfersView(model); },
                    QSize(420, 240), QSize(480, 320), std::nullopt});
    m_windows->add(QString::fromLatin1(WindowRouter::kHelp),
                   {QStringLiteral("Cairnbox Help"), [model] { return new HelpView(model); },
                    QSize(640, 420), QSize(860, 600), std::nullopt});
    m_windows->add(QString::fromLatin1(WindowRouter::kAbout),
                   {QStringLiteral("About Cairnbox"), [model] { return new AboutView(model); },
                    QSize(), QSize(), QSize(380, 520)});
    m_windows->add(QString::fromLatin1(WindowRouter::kSettings),
                   {QStringLiteral("Cairnbox Settings"),
                    [model] { return new SettingsView(model); }, QSize(), QSize(), std::nullopt});
}

void CairnboxApp::show()
{
    m_mainWindow->show();
}
