// Saves a picture of the main window with one account and a few buckets, the way a user sees it:
// the account file, the favorite and the keyring secret are written by the application's own
// stores, the buckets live in the local moto server, and the app talks to it through the seam.
//   mainwindowshot OUTPUT-FOLDER      writes main-window.png (scripts/screenshot.sh main)
#include "core/accounts/favoritesstore.h"
#include "screenshot/shotsupport.h"
#include "support/motofixture.h"
#include "ui/app/cairnboxapp.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir output = Shots::start();

    MotoFixture moto;
    for (const char *bucket : {"photos", "backups", "website-assets", "logs-2024"})
        moto.createBucket(QString::fromLatin1(bucket));
    moto.putObject(QStringLiteral("photos"), QStringLiteral("2024/trips/beach.jpg"), "jpeg");
    Shots::useServer(moto.url());

    const Account work = Shots::work();
    Shots::store(work);
    FavoritesStore favorites;
    favorites.add(work.id, QStringLiteral("photos"), QStringLiteral("2024/trips/"),
                  QStringLiteral("trips"));

    CairnboxApp app;
    app.show();
    // Long enough for the bucket list to arrive from the server.
    QTimer::singleShot(3000, [&] {
        QApplication::exit(Shots::saveScreen(output, QStringLiteral("main-window.png")) ? 0 : 1);
    });
    return QApplication::exec();
}
