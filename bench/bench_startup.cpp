// Prints how long Cairnbox takes from the start of the application object to its first shown
// main window, with 100 accounts and 1000 favorites on disk. The first round is the one a user
// waits for; the later ones show the warm figure. Target: under 300 ms.
//
// The accounts have no secrets, so the bucket listings the sidebar starts fail at the keyring and
// send nothing. Run it inside a Secret Service session to count real keyring lookups.

#include "core/accounts/account.h"
#include "core/uuidtext.h"
#include "ui/app/cairnboxapp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kAccounts = 100;
constexpr int kFavorites = 1000;
constexpr int kRounds = 10;

void writeJson(const QString &path, const QJsonArray &records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(records).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

void writeFiles(const QString &folder)
{
    QDir().mkpath(folder);
    QJsonArray accounts;
    QList<QUuid> ids;
    for (int i = 0; i < kAccounts; ++i) {
        const Account account(QStringLiteral("Account %1").arg(i),
                              QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')),
                              QStringLiteral("BENCH%1").arg(i, 27, 10, QLatin1Char('0')),
                              R2Jurisdiction::Standard);
        ids.append(account.id);
        accounts.append(account.toJson());
    }
    QJsonArray favorites;
    for (int i = 0; i < kFavorites; ++i) {
        favorites.append(QJsonObject{
            {QStringLiteral("id"), uuidText(QUuid::createUuid())},
            {QStringLiteral("accountID"), uuidText(ids.at(i % kAccounts))},
            {QStringLiteral("bucket"), QStringLiteral("bucket-%1").arg(i % 37)},
            {QStringLiteral("prefix"), QStringLiteral("folder-%1/").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Favorite %1").arg(i)},
        });
    }
    writeJson(folder + QStringLiteral("/accounts.json"), accounts);
    writeJson(folder + QStringLiteral("/favorites.json"), favorites);
}

// From the application object's construction to the main window's first exposure.
double startOnce()
{
    QElapsedTimer timer;
    timer.start();
    CairnboxApp app;
    app.show();
    QWindow *window = app.mainWindow()->windowHandle();
    while (!window || !window->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        window = app.mainWindow()->windowHandle();
    }
    const double elapsed = timer.nsecsElapsed() / 1e6;
    // Let the sidebar's first rebuild and the failed listings settle before the next round.
    QCoreApplication::processEvents();
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // Nothing may leave the machine, whatever the accounts say.
    qputenv("CAIRNBOX_S3_ENDPOINT", "http://127.0.0.1:9");
    writeFiles(home.filePath(QStringLiteral("data/Cairnbox")));

    QApplication application(argc, argv);
    QList<double> samples;
    for (int round = 0; round < kRounds; ++round)
        samples.append(startOnce());
    const double first = samples.first();
    QList<double> warm = samples.mid(1);
    std::sort(warm.begin(), warm.end());

    QTextStream out(stdout);
    out << "start-up to the first shown window, " << kAccounts << " accounts and " << kFavorites
        << " favorites (" << QGuiApplication::platformName() << "):\n"
        << "  first round " << QString::number(first, 'f', 1) << " ms, warm median "
        << QString::number(warm.at(warm.size() / 2), 'f', 1) << " ms (target < 300 ms)\n";
    return 0;
}
