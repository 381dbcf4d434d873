// Prints how long AccountStore takes to start with 1 and with 100 accounts on disk, and
// FavoritesStore with 1000 favorites (the files read and decoded; no keyring call happens at
// start: secrets are read later, off the GUI thread, as each account's client is asked for).

#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "core/accounts/jsonfilewriter.h"
#include "core/uuidtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kAccounts = 100;
constexpr int kFavorites = 1000;
// The count is even, so index kRounds / 2 = 100 of the sorted samples is the upper of the two
// middle values.
constexpr int kRounds = 200;

// Times kRounds calls of `start` and returns the median and the slowest, in milliseconds. The
// whole call is timed, so the destruction of a store built inside the callable counts too.
template <typename Start> std::pair<double, double> timeStart(Start &&start)
{
    QList<double> samples;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        start();
        samples << timer.nsecsElapsed() / 1e6;
    }
    std::sort(samples.begin(), samples.end());
    return {samples.at(kRounds / 2), samples.last()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString accountsPath = dir.filePath(QStringLiteral("accounts.json"));
    const QString favoritesPath = dir.filePath(QStringLiteral("favorites.json"));

    QJsonArray accounts;
    QJsonArray oneAccount;
    QList<QUuid> accountIDs;
    for (int i = 0; i < kAccounts; ++i) {
        // The account ID is the index as 32 hex digits. The access key ID is padded with "a"
        // instead: i = 1 gives 7919, hex 1eef, after 28 letters "a". The name holds non-ASCII
        // characters, so decoding has to deal with them, and the jurisdictions take turns.
        const Account account(QStringLiteral("Account %1 — Büro/Ops").arg(i),
                              QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')),
                              QStringLiteral("%1").arg(i * 7919, 32, 16, QLatin1Char('a')),
                              allJurisdictions().at(i % 3));
        accountIDs << account.id;
        accounts << account.toJson();
        if (i == 0)
            oneAccount << account.toJson();
    }
    QJsonArray favorites;
    for (int i = 0; i < kFavorites; ++i) {
        // Favorite i belongs to account i % 100, so each account owns ten.
        favorites << QJsonObject{
            {QStringLiteral("accountID"), uuidText(accountIDs.at(i % kAccounts))},
            {QStringLiteral("bucket"), QStringLiteral("bucket-%1").arg(i % 17)},
            {QStringLiteral("id"), uuidText(QUuid::createUuid())},
            {QStringLiteral("name"), QStringLiteral("folder %1").arg(i)},
            {QStringLiteral("prefix"), QStringLiteral("photos/%1/raw/").arg(i)}};
    }
    JsonFileWriter::write(accountsPath, accounts);
    const QString oneAccountPath = dir.filePath(QStringLiteral("one.json"));
    JsonFileWriter::write(oneAccountPath, oneAccount);
    JsonFileWriter::write(favoritesPath, favorites);

    // All three timed callables write their count here, each overwriting the last one.
    int loaded = 0;
    // A new store is built in every round, so no round profits from what an earlier store had
    // loaded.
    const auto [accountsMedian, accountsWorst] = timeStart([&] {
        AccountStore store(accountsPath, SecretStore{});
        loaded = int(store.accounts().size());
    });
    // The count is copied now because the next two measurements overwrite `loaded`; by the time of
    // printing it holds the number of favorites.
    const int accountsLoaded = loaded;
    const auto [oneMedian, oneWorst] = timeStart([&] {
        AccountStore store(oneAccountPath, SecretStore{});
        loaded = int(store.accounts().size());
    });
    const auto [favoritesMedian, favoritesWorst] = timeStart([&] {
        FavoritesStore store(favoritesPath);
        loaded = int(store.favorites().size());
    });

    QTextStream out(stdout);
    // The ratio compares the medians, so a single slow round hardly moves it: 3 ms against 0.5 ms
    // prints 6.00.
    out << "AccountStore start, 1 account: median " << oneMedian << " ms, worst " << oneWorst
        << " ms\n"
        << "AccountStore start, " << accountsLoaded << " accounts: median " << accountsMedian
        << " ms, worst " << accountsWorst << " ms (" << kRounds << " rounds; "
        << QString::number(accountsMedian / oneMedian, 'f', 2) << " x one account)\n"
        << "FavoritesStore start, " << loaded << " favorites: median " << favoritesMedian
        << " ms, worst " << favoritesWorst << " ms (" << kRounds << " rounds)\n";
    return 0;
}
