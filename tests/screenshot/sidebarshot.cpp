// Saves pictures of the main window's sidebar the way a new user meets it: two accounts (one with
// a wrong secret, checked by the signing moto server), twelve buckets and three favorites.
//   sidebarshot OUTPUT-FOLDER      (scripts/screenshot.sh sidebar)
// writes loading.png (every list still on its way), sidebar.png (a bucket open deep in a folder,
// the error row), bucket-menu.png (the menu of a bucket that is not open), favorite-menu.png,
// favorite-tooltip.png, error-tooltip.png, delete-confirmation.png, favorites-unsaved.png (the
// alert when the favorites file cannot be written), and help.png, transfers.png and settings.png
// (the other windows).
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "screenshot/shotsupport.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/readonlyfolder.h"
#include "support/testservices.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sidebar/sidebaritemmodel.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/s3replies.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTextStream>
#include <QTreeView>

namespace {

bool shoot(const QDir &folder, const QString &name)
{
    Shots::settle();
    return Shots::saveScreen(folder, name);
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

// Clicks the item of the open menu by its text.
void choose(const QString &text)
{
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
    }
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
    const QDir output = Shots::start();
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

    const Account work = Shots::work();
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
    Shots::useServer(slow.url());
    CairnboxApp loading;
    loading.show();
    bool saved = shoot(output, QStringLiteral("loading.png"));
    QTest::qWait(2500);
    loading.mainWindow()->hide();

    // The wrong secret goes to the server that checks signatures; the rest to the plain one.
    CairnboxApp app;
    Shots::useServer(signing.url);
    app.model()->loadBuckets(home, false);
    Shots::useServer(moto.url());
    app.show();
    if (!QTest::qWaitFor([&] { return app.model()->loadingBuckets().isEmpty(); }, 10000))
        out << "the bucket lists did not arrive\n";
    app.model()->setSelection(BucketSelection{work.id, QStringLiteral("photos")});
    app.model()->browser()->navigate(QStringLiteral("2024/trips/"));
    saved = shoot(output, QStringLiteral("sidebar.png")) && saved;

    SidebarView *sidebar = app.mainWindow()->findChild<SidebarView *>();
    rightClick(sidebar, rowNamed(sidebar, QStringLiteral("backups")));
    saved = shoot(output, QStringLiteral("bucket-menu.png")) && saved;
    closeMenu();
    const std::optional<BucketSelection> selected = app.model()->selection();
    out << "after the right click the open bucket is "
        << (selected ? selected->bucketName : QStringLiteral("none")) << " at \""
        << app.model()->browser()->prefix() << "\"\n";

    rightClick(sidebar, rowNamed(sidebar, QStringLiteral("trips")));
    saved = shoot(output, QStringLiteral("favorite-menu.png")) && saved;
    closeMenu();

    hover(sidebar, rowNamed(sidebar, QStringLiteral("trips")));
    saved = shoot(output, QStringLiteral("favorite-tooltip.png")) && saved;
    const QModelIndex homeSection = sidebar->rows()->index(1, 0);
    hover(sidebar, sidebar->rows()->index(0, 0, homeSection));
    saved = shoot(output, QStringLiteral("error-tooltip.png")) && saved;

    app.model()->setConfirmDeleteBucket(
        AppModel::BucketDeletion{work, Bucket{QStringLiteral("backups"), {}}});
    saved = shoot(output, QStringLiteral("delete-confirmation.png")) && saved;
    app.model()->setConfirmDeleteBucket(std::nullopt);

    {
        // The data folder takes no file: removing a favorite says so.
        const ReadOnlyFolder data(QFileInfo(FavoritesStore::storagePath()).path());
        rightClick(sidebar, rowNamed(sidebar, QStringLiteral("invoices")));
        Shots::settle();
        choose(QStringLiteral("Remove from Favorites"));
        saved = shoot(output, QStringLiteral("favorites-unsaved.png")) && saved;
        app.model()->setAlertMessage(std::nullopt);
    }

    // The other windows, with their own symbols.
    for (const char *identifier :
         {WindowRouter::kHelp, WindowRouter::kTransfers, WindowRouter::kSettings}) {
        const QString name = QString::fromLatin1(identifier);
        app.windows()->open(name);
        saved = shoot(output, name + QStringLiteral(".png")) && saved;
        app.windows()->window(name)->close();
    }
    return saved ? 0 : 1;
}
