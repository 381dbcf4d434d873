/*
 * Prepares a picture program and writes its pictures. A program calls start() first, then sets the
 * endpoint and stores an account, and only then constructs the application, which finds all three
 * in place. Both ways of taking a picture end in saved(), which reports the file and its size or
 * the failure.
 */
#include "screenshot/shotsupport.h"

#include "core/accounts/accountstore.h"
#include "ui/common/symbolicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace Shots {

QDir start()
{
    QApplication::setOrganizationName(QStringLiteral("Cairnbox"));
    QApplication::setApplicationName(QStringLiteral("Cairnbox"));
    selectIconTheme();
    const QStringList arguments = QCoreApplication::arguments();
    // Two arguments are the program's own name and the folder. Wrong usage ends with code 2, which
    // keeps it apart from the 1 of a failed picture.
    if (arguments.size() != 2) {
        qWarning("usage: %s OUTPUT-FOLDER", qPrintable(QFileInfo(arguments.value(0)).fileName()));
        std::exit(2);
    }
    const QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        qWarning("cannot make the folder %s", qPrintable(folder.path()));
        std::exit(2);
    }
    return folder;
}

void useServer(const QUrl &server)
{
    qputenv("CAIRNBOX_S3_ENDPOINT", server.toString().toUtf8());
}

Account work(R2Jurisdiction jurisdiction)
{
    return Account(QStringLiteral("Work"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                   QStringLiteral("AKIDSCREENSHOT"), jurisdiction);
}

void store(const Account &account, const QString &secret)
{
    AccountStore accounts;
    accounts.add(account, secret);
}

void settle(int ms)
{
    QTest::qWait(ms);
}

namespace {

bool saved(const QPixmap &picture, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!picture.save(path)) {
        qWarning("could not save %s", qPrintable(path));
        return false;
    }
    qInfo("%s: %dx%d", qPrintable(name), picture.width(), picture.height());
    return true;
}

} // namespace

bool saveScreen(const QDir &folder, const QString &name)
{
    return saved(QGuiApplication::primaryScreen()->grabWindow(0), folder, name);
}

bool saveWidget(QWidget *widget, const QDir &folder, const QString &name)
{
    return saved(widget->grab(), folder, name);
}

// The timer starts after firstMs and fires a gap later: with 1000, 200 and three steps, they run
// at about 1200, 1400 and 1600 ms, and the loop ends at 1800.
int runSteps(const QList<std::function<void()>> &steps, int firstMs, int gapMs)
{
    qsizetype next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The extra timeout after the last step gives that step its gap too before the loop ends.
        if (next == steps.size()) {
            QApplication::exit(0);
            return;
        }
        steps[next++]();
    });
    QTimer::singleShot(firstMs, &timer, [&timer, gapMs] { timer.start(gapMs); });
    return QApplication::exec();
}

} // namespace Shots
