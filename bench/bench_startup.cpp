// Prints how long Cairnbox takes from the start of the application object to its first shown
// main window, with 1 and with 100 accounts (and 1000 favorites) on disk, each account's secret in
// the keyring. The first round is the one a user waits for; the later ones show the warm figure.
// Targets: under 300 ms, and 100 accounts within twice the time of one.
//
// Needs a Secret Service: run it as tests/support/with-services.sh build/bench/bench_startup.
// The listings the sidebar starts go to a closed loopback port and fail at once.

#include "core/accounts/account.h"
#include "core/accounts/keychainstore.h"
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

constexpr int kFavorites = 1000;
constexpr int kRounds = 10;

void writeJson(const QString &path, const QJsonArray &records)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(records).toJson()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

// Writes the files and saves each account's secret; returns the access key IDs.
QStringList writeFiles(const QString &folder, int accountCount)
{
    QDir().mkpath(folder);
    QJsonArray accounts;
    QList<QUuid> ids;
    QStringList keyIDs;
    for (int i = 0; i < accountCount; ++i) {
        const Account account(QStringLiteral("Account %1").arg(i),
                              QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')),
                              QStringLiteral("BENCH%1").arg(i, 27, 10, QLatin1Char('0')),
                              R2Jurisdiction::Standard);
        ids.append(account.id);
        accounts.append(account.toJson());
        KeychainStore::saveSecret(QStringLiteral("bench-secret-%1").arg(i), account.accessKeyID);
        keyIDs.append(account.accessKeyID);
    }
    QJsonArray favorites;
    for (int i = 0; i < kFavorites; ++i) {
        favorites.append(QJsonObject{
            {QStringLiteral("id"), uuidText(QUuid::createUuid())},
            {QStringLiteral("accountID"), uuidText(ids.at(i % accountCount))},
            {QStringLiteral("bucket"), QStringLiteral("bucket-%1").arg(i % 37)},
            {QStringLiteral("prefix"), QStringLiteral("folder-%1/").arg(i)},
            {QStringLiteral("name"), QStringLiteral("Favorite %1").arg(i)},
        });
    }
    writeJson(folder + QStringLiteral("/accounts.json"), accounts);
    writeJson(folder + QStringLiteral("/favorites.json"), favorites);
    return keyIDs;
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

struct Figures
{
    double first = 0;
    double warmMedian = 0;
};

Figures startRounds(const QString &home, int accountCount)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    const QStringList keyIDs = writeFiles(home + QStringLiteral("/data/Cairnbox"), accountCount);
    QList<double> samples;
    for (int round = 0; round < kRounds; ++round)
        samples.append(startOnce());
    for (const QString &keyID : keyIDs)
        KeychainStore::deleteSecret(keyID);
    QList<double> warm = samples.mid(1);
    std::sort(warm.begin(), warm.end());
    return {samples.first(), warm.at(warm.size() / 2)};
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing may leave the machine, whatever the accounts say.
    qputenv("CAIRNBOX_S3_ENDPOINT", "http://127.0.0.1:9");
    QApplication application(argc, argv);
    QTemporaryDir one;
    QTemporaryDir hundred;
    const Figures single = startRounds(one.path(), 1);
    const Figures many = startRounds(hundred.path(), 100);

    QTextStream out(stdout);
    const auto ms = [](double value) {
        return QString::number(value, 'f', 1);
    };
    out << "start-up to the first shown window, secrets in the keyring, " << kFavorites
        << " favorites (" << QGuiApplication::platformName() << "):\n"
        << "  1 account:    first round " << ms(single.first) << " ms, warm median "
        << ms(single.warmMedian) << " ms\n"
        << "  100 accounts: first round " << ms(many.first) << " ms, warm median "
        << ms(many.warmMedian) << " ms\n"
        << "  100 / 1: first round " << QString::number(many.first / single.first, 'f', 2)
        << " x, warm " << QString::number(many.warmMedian / single.warmMedian, 'f', 2)
        << " x (targets: < 300 ms, < 2 x)\n";
    return 0;
}
