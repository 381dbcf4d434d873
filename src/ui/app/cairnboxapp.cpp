/*
 * Wires the application together around one model and one bundle of services. The constructor
 * makes the window router first, puts it into the services, builds the model from those and only
 * then hands the model back to the router. The main window gets its content and menus from the
 * same model, and its title follows the open bucket. addWindows registers a factory for each of
 * the other windows with the router. Nothing is visible until show is called.
 */
#include "ui/app/cairnboxapp.h"

#include "ui/about/aboutview.h"
#include "ui/app/appcommands.h"
#include "ui/app/contentview.h"
#include "ui/app/windowrouter.h"
#include "ui/common/urlopener.h"
#include "ui/common/visiblecontrols.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/settings/settingsview.h"
#include "ui/transfers/transfersbar.h"
#include "ui/transfers/transfersview.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace {

constexpr QSize kMainDefaultSize(1000, 640);

// A Windows supplied by the caller is kept; the router only fills an empty place. The router is
// still created and given its windows in both cases.
ShellServices withWindows(ShellServices services, std::shared_ptr<Windows> windows)
{
    if (!services.windows)
        services.windows = std::move(windows);
    return services;
}

} // namespace

CairnboxApp::CairnboxApp(ShellServices services)
    : m_windows(std::make_shared<WindowRouter>()),
      m_services(withWindows(std::move(services), m_windows)),
      m_model(std::make_unique<AppModel>(m_services)), m_mainWindow(std::make_unique<QMainWindow>())
{
    m_windows->setModel(m_model.get());
    if (m_services.urls) {
        // The handler is stored in the opener, which may be shared and outlive the model; the
        // QPointer then reads null and the failure is ignored.
        m_services.urls->setFailureHandler(
            [model = QPointer<AppModel>(m_model.get())](const QUrl &url) {
                if (model)
                    model->setAlertMessage(UrlOpener::failureMessage(url));
            });
    }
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
    // The main window takes ownership here, so m_contentView is a plain pointer that is valid only
    // as long as that window.
    m_mainWindow->setCentralWidget(m_contentView);
    m_commands =
        std::make_unique<AppCommands>(m_model.get(), m_windows.get(), m_services.urls.get());
    m_commands->install(m_mainWindow->menuBar());
    connect(m_contentView->transfersBar(), &TransfersBar::showAllRequested, m_windows.get(),
            [this] { m_windows->open(QString::fromLatin1(WindowRouter::kTransfers)); });
}

// Members are destroyed in reverse order of declaration: the commands, then the main window with
// its views, then the model they point to. Moving m_model below m_mainWindow in the class would
// leave the views with a dead model.
CairnboxApp::~CairnboxApp() = default;

void CairnboxApp::addWindows()
{
    // The factories below keep this raw pointer, so none may be called after the model is gone.
    AppModel *model = m_model.get();
    // The windows hold no share of the router that holds them: it outlives every window it makes.
    ShellServices services = m_services;
    // Built on an empty shared_ptr, this one points to the router but owns nothing. A counted copy
    // inside a factory the router stores would be a cycle, and the router would never be freed.
    services.windows = std::shared_ptr<Windows>(std::shared_ptr<Windows>(), m_windows.get());
    Windows *windows = m_services.windows.get();
    m_windows->add(QString::fromLatin1(WindowRouter::kTransfers),
                   {QStringLiteral("Transfers"),
                    [model, services] {
                        return new TransfersView(model->transfers(), services.clipboard.get());
                    },
                    QSize(420, 240), QSize(480, 320), std::nullopt});
    m_windows->add(QString::fromLatin1(WindowRouter::kHelp),
                   {QStringLiteral("Cairnbox Help"),
                    [model, services] { return new HelpView(model, services.urls.get()); },
                    QSize(640, 420), QSize(860, 600), std::nullopt});
    m_windows->add(QString::fromLatin1(WindowRouter::kAbout),
                   {QStringLiteral("About Cairnbox"),
                    [windows, services] { return new AboutView(windows, services.urls.get()); },
                    QSize(), QSize(), QSize(380, 520)});
    // The settings window shows only the connect-account sheet its accounts pane asks for.
    const auto makeSheet = [model, services](const AppSheet &sheet, QWidget *parent) -> QDialog * {
        return new ConnectAccountSheet(model, services, sheet.account(), parent);
    };
    m_windows->add(
        QString::fromLatin1(WindowRouter::kSettings),
        {QStringLiteral("Cairnbox Settings"),
         [model, services, makeSheet] { return new SettingsView(model, services, makeSheet); },
         QSize(), QSize(), std::nullopt});
}

void CairnboxApp::show()
{
    m_mainWindow->show();
}
