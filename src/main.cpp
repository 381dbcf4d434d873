/*
 * Names the application to Qt, sets its icon theme and window icon, then runs the event loop until
 * the application quits; the names are set before CairnboxApp is built, so its construction can
 * rely on them.
 */
#include "ui/app/cairnboxapp.h"
#include "ui/common/icontheme.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnbox"));
    QApplication::setApplicationName(QStringLiteral("Cairnbox"));
    QApplication::setApplicationVersion(QStringLiteral(CAIRNBOX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("app.cairnbox.Cairnbox"));
    useInstalledIconTheme();
    QGuiApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("app.cairnbox.Cairnbox"),
                         QIcon(QStringLiteral(":/app.cairnbox.Cairnbox.svg"))));

    CairnboxApp app;
    app.show();
    return QApplication::exec();
}
