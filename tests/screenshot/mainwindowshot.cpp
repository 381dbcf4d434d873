// Saves a picture of the main window with one account and a few buckets, the way a user sees it:
// the account file, the favorite and the keyring secret are written by the application's own
// stores, the buckets live in the local moto server, and the app talks to it through the seam.
//   mainwindowshot OUTPUT.png      (inside tests/support/with-services.sh, under Xvfb)
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/app/cairnboxapp.h"
#include "ui/common/symbolicon.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnbox"));
    QApplication::setApplicationName(QStringLiteral("Cairnbox"));
    selectIconTheme();
    if (argc != 2) {
        qWarning("usage: mainwindowshot OUTPUT.png");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    MotoFixture moto;
    for (const char *bucket : {"photos", "backups", "website-assets", "logs-2024"})
        moto.createBucket(QString::fromLatin1(bucket));
    moto.putObject(QStringLiteral("photos"), QStringLiteral("2024/trips/beach.jpg"), "jpeg");
    qputenv("CAIRNBOX_S3_ENDPOINT", moto.url().toString().toUtf8());

    const Account work(QStringLiteral("Work"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                       QStringLiteral("AKIDSCREENSHOT"), R2Jurisdiction::Standard);
    {
        AccountStore accounts;
        accounts.add(work, QStringLiteral("screenshot-secret"));
        FavoritesStore favorites;
        favorites.add(work.id, QStringLiteral("photos"), QStringLiteral("2024/trips/"),
                      QStringLiteral("trips"));
    }

    CairnboxApp app;
    app.show();
    // Long enough for the bucket list to arrive from the server.
    QTimer::singleShot(3000, [&] {
        const bool saved = app.mainWindow()->screen()->grabWindow(0).save(output);
        QApplication::exit(saved ? 0 : 1);
    });
    return QApplication::exec();
}
