// Saves pictures of the settings, help, transfers and about windows, of the upload and download
// folder panels and of the main window's transfers bar, with one account and a queue holding
// running, waiting, completed, failed and cancelled transfers.
//   windowsshot OUTPUT-FOLDER      (scripts/screenshot.sh windows)
#include "core/accounts/accountstore.h"
#include "core/error.h"
#include "core/transfers/transfermanager.h"
#include "screenshot/shotsupport.h"
#include "support/motofixture.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/common/systemfilepanels.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/appsettings.h"
#include "ui/settings/settingsview.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Reports a growing count every 100 ms until stopped.
void steadyProgress(std::stop_token stop, const TransferManager::Progress &progress, qint64 total,
                    qint64 perTick)
{
    // Reaching the total does not end the loop: 48,000,000 at 900,000 a tick would pass the total
    // on tick 54 (48,600,000), so from then on the clamped total is reported again and again. The
    // transfer keeps its slot until someone requests a stop.
    qint64 done = 0;
    while (!stop.stop_requested()) {
        done = qMin(total, done + perTick);
        progress(done, total);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // There is no normal return, so an operation built on this ends by cancellation and not by
    // completing.
    throw CancelledError();
}

// Fills the queue in two stages. Three short transfers come first, to end as completed, failed and
// cancelled; the four long ones follow by timer once the slots are free again. The timers need a
// running event loop, and having the queue as their context they are dropped if it is destroyed
// first.
void fillQueue(TransferManager *queue)
{
    queue->setMaxConcurrent(2);
    // Holds the queue pointer by value, because the 600 ms timer keeps a copy of this lambda after
    // fillQueue() has returned.
    const auto enqueue = [queue](Transfer::Kind kind, const char *name, qint64 total,
                                 TransferManager::Operation operation) {
        const QString file = QString::fromUtf8(name);
        return queue->enqueue(kind, file, QStringLiteral("photos/2024/trips/") + file, total,
                              std::move(operation));
    };
    // Returns at once, which makes this the completed transfer.
    enqueue(Transfer::Kind::Download, "itinerary.pdf", 182'000,
            [](std::stop_token, TransferManager::Progress) {});
    enqueue(Transfer::Kind::Upload, "secret-plans.key", 2'400'000,
            [](std::stop_token, TransferManager::Progress) {
                throw CairnboxError(QStringLiteral(
                    "AccessDenied: Access Denied. The token used for this request is not allowed "
                    "to write objects under \u201Cphotos/2024/trips/\u201D; ask the account\u2019s "
                    "owner for a token with Object Read & Write on this bucket."));
            });
    // Polls the stop token every 20 ms, so it ends soon after the cancel below and well before the
    // second stage starts at 600 ms.
    enqueue(Transfer::Kind::Upload, "notes.txt", 5'300, [](std::stop_token stop, auto) {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        throw CancelledError();
    });
    // Index 2 is the third transfer enqueued, notes.txt. Adding another transfer before it would
    // make this cancel the wrong one.
    QTimer::singleShot(400, queue, [queue] { queue->transfers().at(2)->cancel(); });
    // The order decides who runs: with two slots the panorama and the video start, and since
    // neither ends by itself, the two pictures after them stay waiting.
    QTimer::singleShot(600, queue, [enqueue] {
        enqueue(Transfer::Kind::Upload, "beach-panorama-2024-very-long-name.jpg", 48'000'000,
                [](std::stop_token stop, TransferManager::Progress progress) {
                    steadyProgress(stop, progress, 48'000'000, 900'000);
                });
        enqueue(Transfer::Kind::Download, "holiday-video.mp4", 1'250'000'000,
                [](std::stop_token stop, TransferManager::Progress progress) {
                    steadyProgress(stop, progress, 1'250'000'000, 3'100'000);
                });
        for (const char *name : {"sunset.jpg", "harbour.jpg"}) {
            enqueue(Transfer::Kind::Upload, name, 3'600'000,
                    [](std::stop_token stop, TransferManager::Progress progress) {
                        steadyProgress(stop, progress, 3'600'000, 100'000);
                    });
        }
    });
}

// No window: the whole screen (a tooltip is a window of its own).
bool save(QWidget *window, const QDir &folder, const QString &name)
{
    // Raised before settling, so that the change of stacking is on screen when the picture is
    // taken.
    if (window)
        window->raise();
    // Layouts and repaints the preparation asked for come first.
    Shots::settle(250);
    return window ? Shots::saveWidget(window, folder, name) : Shots::saveScreen(folder, name);
}

} // namespace

// The server, accounts, settings and home files are prepared before CairnboxApp is constructed.
// The shots are then collected as closures and run in order from a single timer. The exit code is
// 0 only if each picture was saved.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir output = Shots::start();

    // Declared before the application object, so it is destroyed after it and the server outlives
    // its user.
    MotoFixture moto;
    moto.createBucket(QStringLiteral("photos"));
    Shots::useServer(moto.url());
    {
        // The store lives in this block alone, so it is gone before the application starts and
        // opens its own view of the accounts.
        AccountStore accounts;
        accounts.add(Account(QStringLiteral("Work"),
                             QStringLiteral("0123456789abcdef0123456789abcdef"),
                             QStringLiteral("AKIDSCREENSHOTWORK"), R2Jurisdiction::Standard),
                     QStringLiteral("secret-one"));
        accounts.add(Account(QStringLiteral("Personal (EU)"),
                             QStringLiteral("fedcba9876543210fedcba9876543210"),
                             QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90"),
                             R2Jurisdiction::Eu),
                     QStringLiteral("secret-two"));
    }
    AppSettings::setString(QStringLiteral("downloadFolder"),
                           QDir::homePath() + QStringLiteral("/Downloads/R2"));

    // A home to browse in the panels; no Downloads folder.
    for (const char *name : {"Documents/report.odt", "Pictures/beach.jpg", "Videos/trip.mp4",
                             ".ssh/id_ed25519", "notes.txt"}) {
        // The parent is made first, as opening a file does not create folders:
        // "Documents/report.odt" needs Documents, while for "notes.txt" the parent is the home
        // itself. Each file holds its own relative name as content.
        const QString file = QDir::home().filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(name);
    }

    CairnboxApp app;
    app.show();
    SystemFilePanels panels;
    fillQueue(app.model()->transfers());
    WindowRouter *windows = app.windows();
    // Several shots call this without open(), counting on an earlier shot having opened that
    // window. Keep this in mind when reordering them.
    const auto window = [windows](const char *identifier) {
        return windows->window(QString::fromLatin1(identifier));
    };
    bool saved = true;
    // One shot after the other: a shot's settling must not let the next one's preparation in.
    std::vector<std::pair<std::function<QWidget *()>, const char *>> shots;
    // Stores the closure without running it. The closures refer to locals of main(), which stay
    // alive until exec() returns, and the file names are literals, so keeping the bare pointer is
    // enough.
    const auto shoot = [&shots](std::function<QWidget *()> prepare, const char *file) {
        shots.emplace_back(std::move(prepare), file);
    };

    // Comes first, while the Transfers window has not been opened yet.
    shoot([&] { return app.mainWindow(); }, "main-transfers-bar.png");
    shoot(
        [&] {
            windows->open(QString::fromLatin1(WindowRouter::kTransfers));
            return window(WindowRouter::kTransfers);
        },
        "transfers.png");
    shoot(
        [&] {
            // The tooltip of the failed row, where its whole message shows.
            auto *list = window(WindowRouter::kTransfers)->findChild<QListView *>();
            // The failed upload was the second transfer enqueued, so the second row from the end
            // is the right one in a list with the newest on top: row 5 of 7. Changing the number
            // of transfers enqueued before it breaks this.
            const QModelIndex failed = list->model()->index(list->model()->rowCount() - 2, 0);
            const QPoint at = list->visualRect(failed).center();
            // visualRect() gives viewport coordinates, so the event goes to the viewport and not
            // to the list, with the same point mapped to the screen for placing the tooltip.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
            // Null makes save() picture the whole screen, which includes the tooltip.
            return nullptr;
        },
        "transfers-failed-tooltip.png");
    shoot(
        [&] {
            windows->open(QString::fromLatin1(WindowRouter::kSettings));
            return window(WindowRouter::kSettings);
        },
        "settings-accounts.png");
    shoot(
        [&] {
            // Tabs count from zero, so this is the second one. The window is still open from the
            // shot before.
            window(WindowRouter::kSettings)->findChild<QTabWidget *>()->setCurrentIndex(1);
            return window(WindowRouter::kSettings);
        },
        "settings-general.png");
    shoot(
        [&] {
            windows->open(QString::fromLatin1(WindowRouter::kHelp));
            return window(WindowRouter::kHelp);
        },
        "help-getting-started.png");
    shoot(
        [&] {
            // The topic changes in the model and not through a widget; the settling in save()
            // gives the window time to follow.
            app.model()->setHelpTopic(HelpTopic::Shortcuts);
            return window(WindowRouter::kHelp);
        },
        "help-shortcuts.png");
    shoot(
        [&] {
            app.model()->setHelpTopic(HelpTopic::Transfers);
            // The search text stays in the field afterwards, so the later help shots replace it
            // and do not start from an empty search.
            window(WindowRouter::kHelp)
                ->findChild<QLineEdit *>()
                ->setText(QStringLiteral("upload"));
            return window(WindowRouter::kHelp);
        },
        "help-search.png");
    shoot(
        [&] {
            // A search that hides the chosen topic: its first match shows.
            app.model()->setHelpTopic(HelpTopic::Security);
            window(WindowRouter::kHelp)
                ->findChild<QLineEdit *>()
                ->setText(QStringLiteral("breadcrumbs"));
            return window(WindowRouter::kHelp);
        },
        "help-search-first-match.png");
    shoot(
        [&] {
            window(WindowRouter::kHelp)
                ->findChild<QLineEdit *>()
                ->setText(QStringLiteral("zebra crossing"));
            return window(WindowRouter::kHelp);
        },
        "help-search-no-match.png");
    shoot(
        [&] {
            windows->open(QString::fromLatin1(WindowRouter::kAbout));
            return window(WindowRouter::kAbout);
        },
        "about.png");
    // Returns null when no panel is visible, and save() then pictures the whole screen. The return
    // type is spelled out because the two return statements have different types.
    const auto openPanel = [&app]() -> QWidget * {
        // A closed panel lingers until its deferred deletion.
        for (QFileDialog *panel : app.mainWindow()->findChildren<QFileDialog *>()) {
            if (panel->isVisible()) {
                panel->activateWindow();
                return panel;
            }
        }
        return nullptr;
    };
    const auto closePanels = [&app] {
        for (QFileDialog *panel : app.mainWindow()->findChildren<QFileDialog *>())
            panel->reject();
    };
    shoot(
        [&] {
            // The panel has to be open when this call returns, since openPanel() looks for it
            // right away. The callback does nothing, as no choice is made.
            panels.chooseUploadItems(app.mainWindow(),
                                     QStringLiteral("Choose files or folders to upload to photos/"),
                                     [](const QStringList &) {});
            return openPanel();
        },
        "upload-panel.png");
    shoot(
        [&] {
            // The upload panel has to be hidden first, or openPanel() could return it in place of
            // the new one.
            closePanels();
            panels.chooseDownloadFolder(app.mainWindow(), QString(),
                                        QDir::home().filePath(QStringLiteral("Downloads")),
                                        [](const QString &) {});
            return openPanel();
        },
        "download-panel.png");
    // A failure after the Transfers window was last shown keeps the bar up once the queue is idle;
    // showing the window takes the bar away, and clearing it leaves "No Transfers".
    shoot(
        [&] {
            closePanels();
            window(WindowRouter::kTransfers)->hide();
            TransferManager *queue = app.model()->transfers();
            // The two long transfers would otherwise hold both slots, and the new upload would
            // wait instead of failing.
            queue->cancelAll();
            queue->enqueue(Transfer::Kind::Upload, QStringLiteral("quarterly-report.pdf"),
                           QStringLiteral("photos/reports/quarterly-report.pdf"), 820'000,
                           [](std::stop_token, TransferManager::Progress) {
                               throw CairnboxError(QStringLiteral(
                                   "AccessDenied: Access Denied. The token used for this request "
                                   "is not allowed to write to the bucket \u201Cphotos\u201D. "
                                   "Check the token\u2019s permissions in the Cloudflare "
                                   "dashboard and try again."));
                           });
            // Longer than the 100 ms between the stop checks of the running transfers, so they can
            // end and the new one can fail before save() settles once more.
            Shots::settle(400);
            return app.mainWindow();
        },
        "main-transfers-failed.png");
    shoot(
        [&] {
            windows->open(QString::fromLatin1(WindowRouter::kTransfers));
            app.model()->transfers()->clearFinished();
            return window(WindowRouter::kTransfers);
        },
        "transfers-empty.png");
    shoot([&] { return app.mainWindow(); }, "main-after-transfers-shown.png");
    // The long transfers start at about 600 ms, so by now they have had about 19 ticks: roughly
    // 17,100,000 of 48,000,000 bytes for the panorama and 58,900,000 of 1,250,000,000 for the
    // video.
    QTimer::singleShot(2500, [&] {
        for (const auto &[prepare, file] : shots)
            saved = save(prepare(), output, QString::fromLatin1(file)) && saved;
        closePanels();
        app.model()->transfers()->cancelAll();
        // Gives cancelled operations time to notice the stop before the event loop ends.
        QTimer::singleShot(500, [&] { QApplication::exit(saved ? 0 : 1); });
    });
    return QApplication::exec();
}
