// Saves pictures of the main window's sidebar the way a new user meets it: two accounts (one with
// a wrong secret, checked by the signing moto server), twelve buckets and three favorites.
//   sidebarshot OUTPUT_FOLDER      (inside tests/support/with-services.sh, under Xvfb)
// writes loading.png (every list still on its way), sidebar.png (a bucket open deep in a folder,
// the error row), bucket-menu.png (the menu of a bucket that is not open), favorite-menu.png,
// favorite-tooltip.png, error-tooltip.png, delete-confirmation.png, and help.png, transfers.png
// and settings.png (the other windows).
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sidebar/sidebaritemmodel.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/s3replies.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QTreeView>

namespace {

bool shoot(const CairnboxApp &app, const QString &path)
{
    QTest::qWait(400);
    return app.mainWindow()->screen()->grabWindow(0).save(path);
}

// The row of the account section `section` (or of the favorites) whose text is `name`.
QModelIndex rowNamed(SidebarView *sidebar, const QString &name)
{
    SidebarItemModel *rows = sidebar->rows();
    for (int s = 0; s < rows->rowCount(); ++s) {
        const QModelIndex section = rows->index(s, 0);
        for (int r = 0; r < rows->rowCount(section); ++r) {
            const QModelIndex row = rows->index(r, 0, section);
            if (row.data(Qt::DisplayRole).toString() == name)
                return row;
        }
    }
    return {};
}

// A right click as the window system delivers it: the press, then the context-menu request.
void rightClick(SidebarView *sidebar, const QModelIndex &row)
{
    QTreeView *list = sidebar->list();
    list->scrollTo(row);
    const QPoint at = list->visualRect(row).center();
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
}

// Resting the pointer on the row: the tooltip the list shows there.
void hover(SidebarView *sidebar, const QModelIndex &row)
{
    QTreeView *list = sidebar->list();
    const QPoint at = list->visualRect(row).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

void closeMenu()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTest::qWait(100);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cairnbox"));
    QApplication::setApplicationName(QStringLiteral("Cairnbox"));
    selectIconTheme();
    if (argc != 2) {
        qWarning("usage: sidebarshot OUTPUT_FOLDER");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QTextStream out(stdout);

    MotoFixture moto;
    const QStringList buckets{QStringLiteral("photos"),         QStringLiteral("backups"),
                              QStringLiteral("website-assets"), QStringLiteral("logs-2024"),
                              QStringLiteral("media-library"),  QStringLiteral("invoices"),
                              QStringLiteral("design-files"),   QStringLiteral("db-snapshots"),
                              QStringLiteral("static-cdn"),     QStringLiteral("research-data"),
                              QStringLiteral("mobile-builds"),  QStringLiteral("archive-2019")};
    for (const QString &bucket : buckets)
        moto.createBucket(bucket);
    moto.putObject(QStringLiteral("photos"), QStringLiteral("2024/trips/beach.jpg"), "jpeg");
    const TestServices::AuthMoto signing = TestServices::authMoto();

    const Account work(QStringLiteral("Work"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                       QStringLiteral("AKIDSCREENSHOT"), R2Jurisdiction::Standard);
    const Account home(QStringLiteral("Home"), QStringLiteral("fedcba9876543210fedcba9876543210"),
                       signing.accessKeyID, R2Jurisdiction::Standard);
    {
        AccountStore accounts;
        accounts.add(work, QStringLiteral("screenshot-secret"));
        accounts.add(home, QStringLiteral("not-the-secret"));
        FavoritesStore favorites;
        favorites.add(work.id, QStringLiteral("media-library"),
                      QStringLiteral("photos/2024/trips/"), QStringLiteral("trips"));
        favorites.add(work.id, QStringLiteral("invoices"), QString(), QStringLiteral("invoices"));
        favorites.add(work.id, QStringLiteral("photos"), QStringLiteral("2024/"),
                      QStringLiteral("2024"));
    }

    // Every list on its way: a server that takes its time.
    FaultServer slow;
    FaultServer::Reply late = FaultServer::Reply::ok(S3Replies::bucketList(buckets));
    late.delayMs = 2500;
    slow.setFallback(late);
    qputenv("CAIRNBOX_S3_ENDPOINT", slow.url().toString().toUtf8());
    CairnboxApp loading;
    loading.show();
    bool saved = shoot(loading, output.filePath(QStringLiteral("loading.png")));
    QTest::qWait(2500);
    loading.mainWindow()->hide();

    // The wrong secret goes to the server that checks signatures; the rest to the plain one.
    CairnboxApp app;
    qputenv("CAIRNBOX_S3_ENDPOINT", signing.url.toString().toUtf8());
    app.model()->loadBuckets(home, false);
    qputenv("CAIRNBOX_S3_ENDPOINT", moto.url().toString().toUtf8());
    app.show();
    if (!QTest::qWaitFor([&] { return app.model()->loadingBuckets().isEmpty(); }, 10000))
        out << "the bucket lists did not arrive\n";
    app.model()->setSelection(BucketSelection{work.id, QStringLiteral("photos")});
    app.model()->browser()->navigate(QStringLiteral("2024/trips/"));
    saved = shoot(app, output.filePath(QStringLiteral("sidebar.png"))) && saved;

    SidebarView *sidebar = app.mainWindow()->findChild<SidebarView *>();
    rightClick(sidebar, rowNamed(sidebar, QStringLiteral("backups")));
    saved = shoot(app, output.filePath(QStringLiteral("bucket-menu.png"))) && saved;
    closeMenu();
    const std::optional<BucketSelection> selected = app.model()->selection();
    out << "after the right click the open bucket is "
        << (selected ? selected->bucketName : QStringLiteral("none")) << " at \""
        << app.model()->browser()->prefix() << "\"\n";

    rightClick(sidebar, rowNamed(sidebar, QStringLiteral("trips")));
    saved = shoot(app, output.filePath(QStringLiteral("favorite-menu.png"))) && saved;
    closeMenu();

    hover(sidebar, rowNamed(sidebar, QStringLiteral("trips")));
    saved = shoot(app, output.filePath(QStringLiteral("favorite-tooltip.png"))) && saved;
    const QModelIndex homeSection = sidebar->rows()->index(1, 0);
    hover(sidebar, sidebar->rows()->index(0, 0, homeSection));
    saved = shoot(app, output.filePath(QStringLiteral("error-tooltip.png"))) && saved;

    app.model()->setConfirmDeleteBucket(
        AppModel::BucketDeletion{work, Bucket{QStringLiteral("backups"), {}}});
    saved = shoot(app, output.filePath(QStringLiteral("delete-confirmation.png"))) && saved;
    app.model()->setConfirmDeleteBucket(std::nullopt);

    // The other windows, with their own symbols.
    for (const char *identifier :
         {WindowRouter::kHelp, WindowRouter::kTransfers, WindowRouter::kSettings}) {
        const QString name = QString::fromLatin1(identifier);
        app.windows()->open(name);
        saved = shoot(app, output.filePath(name + QStringLiteral(".png"))) && saved;
        app.windows()->window(name)->close();
    }
    return saved ? 0 : 1;
}
