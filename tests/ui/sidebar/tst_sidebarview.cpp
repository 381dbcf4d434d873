/*
 * Shows a SidebarView over a real AppModel and checks its rows, menus, keyboard and mouse
 * handling, favorites and painting. init() starts a FaultServer and points S3 at it; a test then
 * connects its accounts, calls makeSidebar(), fills the model either directly or by listing from
 * the server, and shows the view. The rows follow the model with a delay, so tests call settle()
 * after a change before they read rows. Account sections come first and the favorites section
 * last, which is what the section(n) and row(n, m) lookups count on. cleanup() tears everything
 * down in the reverse order of creation.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "support/faultserver.h"
#include "support/readonlyfolder.h"
#include "ui/common/busyindicator.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sidebar/sidebardelegate.h"
#include "ui/sidebar/sidebaritemmodel.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using Kind = SidebarItemModel::RowKind;

namespace {

// Separators become "|", so one list comparison checks the titles, their order and the grouping.
QStringList titlesOf(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return titles;
}

// Fires the action directly, so the menu need not be open, and an open one is not closed by it.
// QFAIL returns only from this helper: the test is marked as failed, but the caller goes on.
void trigger(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title) {
            action->trigger();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu item ") + title));
}

// Counts the paint events a widget gets and the area they cover.
class PaintCounter : public QObject
{
public:
    // Counting starts here. Pixmap grabs of the widget are paints too, so a test must read or
    // reset the numbers with its own grabs in mind.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // The event is passed on, so the widget still paints as usual.
        return false;
    }
};

// The rightmost column of `rect` in `image` holding a pixel of text (dark on the light base).
int rightmostInk(const QImage &image, const QRect &rect)
{
    // Walks the columns from the right edge inwards and stops at the first one with a pixel darker
    // than mid-gray. The rectangle is in the image's own pixels and must lie inside it. Without
    // any such pixel the result is -1, so callers have to rule that out.
    for (int x = rect.right(); x >= rect.left(); --x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

} // namespace

class TstSidebarView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsShowLoadingErrorAndBucketRows();
    void listsLoadWhenShownAndWhenAccountsChange();
    void selectionBindsBothWays();
    void accountMenu();
    void bucketMenu();
    void favoritesSectionRowsAndMenu();
    void draggingFavoritesReordersThem();
    void addMenuFollowsTheSelection();
    void errorTextWrapsToThreeLines();
    void rightClickActsOnItsRowAlone();
    void menuMarksTheRowItActsOnUntilItCloses();
    void highlightStaysOnTheSelectedBucket();
    void favoritesDragWithoutTakingTheHighlight();
    void favoritesThatCannotBeSavedRaiseTheAlert();
    void loadingRowAnimatesItsBusyIndicator();
    void headersAndRowsLineUp();

private:
    // Accounts made with TestAccounts::connect() are stored outside the model, so tests connect
    // them before this call and AppModel finds them when it is built.
    void makeSidebar();
    // The sidebar shown with the account "Work", its buckets "photos" and "backups", the
    // favorite "backups", and "photos" open.
    Account showWorkWithAFavorite();
    // Looks the section up afresh at every call. That matters because a QModelIndex kept from
    // before a change of the rows may no longer be valid.
    QModelIndex section(int row) const { return m_sidebar->rows()->index(row, 0); }
    QModelIndex row(int sectionRow, int row) const
    {
        return m_sidebar->rows()->index(row, 0, section(sectionRow));
    }
    QString text(const QModelIndex &index) const { return index.data(Qt::DisplayRole).toString(); }
    int headerTextLeft(const QModelIndex &header) const;
    void settle() const;
    // A right click as the window system delivers it: the press, the menu request, the release.
    void rightClick(const QModelIndex &index) const;
    void leftClick(const QModelIndex &index) const;
    // Right-clicks the row and clicks the item of the menu that opens.
    bool chooseFromMenu(const QModelIndex &index, const QString &title) const;
    // Keys go straight to the list, whether or not it has the focus.
    void key(Qt::Key key) const { QTest::keyClick(m_sidebar->list(), key); }
    QModelIndexList highlighted() const
    {
        return m_sidebar->list()->selectionModel()->selectedIndexes();
    }

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<FaultServer> m_server;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<SidebarView> m_sidebar;
    // Checks every change of the rows against the item-model rules as it happens.
    std::unique_ptr<QAbstractItemModelTester> m_rowsTester;
};

void TstSidebarView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstSidebarView::init()
{
    m_home->clear();
    m_server = std::make_unique<FaultServer>();
    // An empty object listing is the default answer, since opening a bucket asks for one. Tests
    // that list buckets replace it or queue replies ahead of it.
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    TestAccounts::pointS3At(m_server->url());
}

// The tester watches the sidebar's rows, the sidebar holds a plain pointer to the model, and the
// model's clients talk to the server. Each is destroyed before what it depends on.
void TstSidebarView::cleanup()
{
    m_rowsTester.reset();
    m_sidebar.reset();
    m_model.reset();
    m_server.reset();
}

void TstSidebarView::makeSidebar()
{
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
    m_sidebar = std::make_unique<SidebarView>(m_model.get());
    // Attached while the view is new, so every later change of the rows is covered. In this mode a
    // broken rule is reported as a failure of the running test.
    m_rowsTester = std::make_unique<QAbstractItemModelTester>(
        m_sidebar->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed size keeps wrapping, cutting and the free space below the rows the same from test to
    // test.
    m_sidebar->resize(230, 500);
}

// The buckets are put into the model directly and before the view is shown. An account that
// already has a list is not listed again on showing, so these buckets stay as given.
Account TstSidebarView::showWorkWithAFavorite()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_model->setBucketsByAccount(
        {{work.id, {Bucket{QStringLiteral("photos"), {}}, Bucket{QStringLiteral("backups"), {}}}}});
    m_model->favorites()->add(work.id, QStringLiteral("backups"), QString(),
                              QStringLiteral("backups"));
    m_sidebar->show();
    settle();
    // Selected after settle(), when the bucket's row exists and can take the highlight.
    m_model->setSelection(BucketSelection{work.id, QStringLiteral("photos")});
    return work;
}

void TstSidebarView::settle() const
{
    // The rows follow the model once per turn of the event loop.
    QCoreApplication::processEvents();
    // The second pass picks up work that the first one only scheduled.
    QCoreApplication::processEvents();
}

// QTest's mouse functions send the press and release but no context menu request, so that event is
// built by hand. It takes both the viewport position, which finds the row, and the global one,
// which places the menu. The row must be in view, because its rectangle gives the position.
void TstSidebarView::rightClick(const QModelIndex &index) const
{
    QWidget *viewport = m_sidebar->list()->viewport();
    const QPoint at = m_sidebar->list()->visualRect(index).center();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void TstSidebarView::leftClick(const QModelIndex &index) const
{
    // Scrolling has to come first: the click position is taken from where the row lies afterwards.
    m_sidebar->list()->scrollTo(index);
    QTest::mouseClick(m_sidebar->list()->viewport(), Qt::LeftButton, {},
                      m_sidebar->list()->visualRect(index).center());
}

// Uses a real click on the item, unlike trigger(), so the menu closes by itself as it does for a
// user. Returns false if no menu opens within the wait or the title is not in it.
bool TstSidebarView::chooseFromMenu(const QModelIndex &index, const QString &title) const
{
    rightClick(index);
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr;
        }))
        return false;
    for (QAction *action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    // A menu left open would take the mouse and keyboard input of whatever the test does next.
    menu->close();
    return false;
}

int TstSidebarView::headerTextLeft(const QModelIndex &header) const
{
    // Where the list's style puts the title of the row, laid out as the list lays it out.
    QTreeView *list = m_sidebar->list();
    // The rectangle and icon size are set before the delegate completes the option, and the style
    // then works out the text's place from all of it. The cast relies on the list using a
    // SidebarDelegate.
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualRect(header);
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    option.decorationSize = QSize(icon, icon);
    static_cast<SidebarDelegate *>(list->itemDelegate())->initStyleOption(&option, header);
    return list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list).left();
}

// Two accounts on two servers, one slow and one refusing, show all kinds of account rows at once.
// Names and messages contain markup on purpose, because text from outside must appear as written
// and not be rendered.
void TstSidebarView::sectionsShowLoadingErrorAndBucketRows()
{
    FaultServer other;
    FaultServer::Reply slow = FaultServer::Reply::ok(
        S3Replies::bucketList({QStringLiteral("b1"), QStringLiteral("<b>two</b>")}));
    // Keeps the first account's list pending long enough for its "Loading" row to be seen.
    slow.delayMs = 300;
    m_server->enqueue(slow);
    other.enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("<i>No</i> way"))));
    const Account work = TestAccounts::connect(QStringLiteral("Work & <Play>"));
    const Account home = TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
    // Each account's client talks to its own server.
    m_model->loadBuckets(work, false);
    // The client is made once the secret has been read, from the endpoint of that moment.
    QTRY_VERIFY(m_model->accounts()->readyClient(work.id));
    TestAccounts::pointS3At(other.url());
    m_model->loadBuckets(home, false);
    settle();

    SidebarItemModel *rows = m_sidebar->rows();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(text(section(0)), QStringLiteral("Work & <Play>"));
    QCOMPARE(rows->rowKind(section(0)), Kind::AccountHeader);
    // A pending account has one placeholder row, which the two buckets replace once the list is
    // in.
    QCOMPARE(rows->rowCount(section(0)), 1);
    QCOMPARE(rows->rowKind(row(0, 0)), Kind::Loading);
    QCOMPARE(text(row(0, 0)), QStringLiteral("Loading\u2026"));

    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    settle();
    QCOMPARE(rows->rowCount(section(0)), 2);
    QCOMPARE(rows->rowKind(row(0, 1)), Kind::Bucket);
    QCOMPARE(text(row(0, 1)), QStringLiteral("<b>two</b>"));
    QCOMPARE(rows->flags(row(0, 1)) & Qt::ItemIsSelectable, Qt::ItemIsSelectable);
    // Headers can be current but not selected, which keeps them from being taken for a bucket.
    QCOMPARE(rows->flags(section(0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);

    QCOMPARE(rows->rowCount(section(1)), 1);
    QCOMPARE(rows->rowKind(row(1, 0)), Kind::Error);
    QVERIFY(text(row(1, 0)).contains(QStringLiteral("<i>No</i> way")));
    // The tooltip shows the whole text as written, markup included.
    const QString tooltip = row(1, 0).data(Qt::ToolTipRole).toString();
    // Qt renders a tooltip that looks like rich text as such, so the tags must arrive escaped.
    QVERIFY2(tooltip.contains(QStringLiteral("&lt;i&gt;No&lt;/i&gt; way")), qPrintable(tooltip));
    QCOMPARE(rows->flags(row(1, 0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);
    QVERIFY(!m_sidebar->contextMenu(row(1, 0)));
    // Without favorites there is no favorites section at all.
    QVERIFY(!rows->favoritesSection().isValid());

    // An account whose list loaded empty shows its header and no rows.
    m_model->setBucketsByAccount({{work.id, {}}, {home.id, {}}});
    m_model->loadBuckets(work, false);
    settle();
    QCOMPARE(rows->rowCount(section(0)), 0);
}

// The request count tells the story: 0 before the first showing, 2 for the two accounts, still 2
// after hiding and showing, 3 when an account is added in view, still 3 when one is added while
// hidden, and 4 when the next showing catches up on it.
void TstSidebarView::listsLoadWhenShownAndWhenAccountsChange()
{
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("b")})));
    TestAccounts::connect(QStringLiteral("Work"));
    TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
    // No request is expected, and that cannot be polled for, so the test waits a fixed time. The
    // later waits of 50 ms serve the same purpose.
    QTest::qWait(50);
    QVERIFY(m_server->requests().isEmpty());

    m_sidebar->show();
    QTRY_COMPARE(m_server->requests().size(), 2);
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());

    // Cached lists are not listed again on the next showing.
    m_sidebar->hide();
    m_sidebar->show();
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 2);

    // An account connected while the sidebar shows is listed; hidden, nothing happens.
    m_model->accounts()->add(TestAccounts::make(QStringLiteral("New")), QStringLiteral("s"));
    // The two lists that are already there must not be fetched again, so exactly one request is
    // added.
    QTRY_COMPARE(m_server->requests().size(), 3);
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    m_sidebar->hide();
    m_model->accounts()->add(TestAccounts::make(QStringLiteral("Later")), QStringLiteral("s"));
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 3);
    m_sidebar->show();
    QTRY_COMPARE(m_server->requests().size(), 4);
}

void TstSidebarView::selectionBindsBothWays()
{
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("same")})));
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    const Account home = TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
    m_sidebar->show();
    // Both parts are needed: no list is loading before the first request starts either, so that
    // alone could be true too early.
    QTRY_VERIFY(m_model->bucketsByAccount().size() == 2 && m_model->loadingBuckets().isEmpty());
    settle();
    // From here on buckets get opened, and the server is asked for their objects and no longer for
    // bucket lists.
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    QItemSelectionModel *selection = m_sidebar->list()->selectionModel();

    // Choosing a row writes the model; two buckets of one name stay apart.
    selection->setCurrentIndex(row(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_model->selection(), (BucketSelection{home.id, QStringLiteral("same")}));
    // Both accounts have a bucket "same", so a match by name alone would highlight the wrong row
    // or both.
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{row(1, 0)});

    // A selection made elsewhere moves the highlight.
    m_model->setSelection(BucketSelection{work.id, QStringLiteral("same")});
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{row(0, 0)});
    // Clearing the selection in the model must clear the highlight too, not leave the last row
    // marked.
    m_model->setSelection(std::nullopt);
    QVERIFY(selection->selectedIndexes().isEmpty());

    // Rows that are not buckets never become the selection.
    selection->setCurrentIndex(section(0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_model->selection(), std::nullopt);
}

void TstSidebarView::accountMenu()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_model->setBucketsByAccount({{work.id, {Bucket{QStringLiteral("b"), {}}}}});
    settle();

    // contextMenu() hands over a menu that is not shown. The same menu is used through the whole
    // test, so its actions must keep working after earlier ones have run.
    std::unique_ptr<QMenu> menu = m_sidebar->contextMenu(section(0));
    QCOMPARE(titlesOf(menu.get()),
             (QStringList{QStringLiteral("New Bucket\u2026"), QStringLiteral("Refresh"),
                          QStringLiteral("|"), QStringLiteral("Edit Account\u2026"),
                          QStringLiteral("Remove Account\u2026")}));
    trigger(menu.get(), QStringLiteral("New Bucket\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(work));
    trigger(menu.get(), QStringLiteral("Edit Account\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::connectAccount(work));
    trigger(menu.get(), QStringLiteral("Refresh"));
    // The account already has a list, so "Refresh" must ask again despite it. Loading is marked as
    // soon as the action runs, which lets the check follow at once.
    QVERIFY(m_model->loadingBuckets().contains(work.id));
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());

    // Removed at once, with no question asked.
    trigger(menu.get(), QStringLiteral("Remove Account\u2026"));
    QVERIFY(m_model->accounts()->accounts().isEmpty());
    settle();
    QCOMPARE(m_sidebar->rows()->rowCount(), 0);
}

// Runs through the bucket's menu in turn, then through the favorite entry, whose title depends on
// whether the bucket itself is a favorite.
void TstSidebarView::bucketMenu()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_model->setBucketsByAccount({{work.id, {Bucket{QStringLiteral("photos"), {}}}}});
    settle();
    const QModelIndex photos = row(0, 0);

    std::unique_ptr<QMenu> menu = m_sidebar->contextMenu(photos);
    QCOMPARE(titlesOf(menu.get()),
             (QStringList{QStringLiteral("Open"), QStringLiteral("Properties\u2026"),
                          QStringLiteral("|"), QStringLiteral("Add to Favorites"),
                          QStringLiteral("|"), QStringLiteral("Delete Bucket\u2026")}));
    trigger(menu.get(), QStringLiteral("Open"));
    QCOMPARE(m_model->selection(), (BucketSelection{work.id, QStringLiteral("photos")}));
    // The first listing is left to finish, so that the navigation below starts from a quiet
    // browser.
    QTRY_VERIFY(!m_model->browser()->isLoading());
    // "Open" on the selected bucket opens its root again.
    m_model->browser()->navigate(QStringLiteral("deep/"));
    trigger(menu.get(), QStringLiteral("Open"));
    // The bucket is already selected, so the selection does not change here. "Open" must still
    // leave "deep/" for the root and drop the history.
    QCOMPARE(m_model->browser()->prefix(), QString());
    QVERIFY(!m_model->browser()->canGoBack());

    trigger(menu.get(), QStringLiteral("Properties\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::bucketInfo(work, Bucket{QStringLiteral("photos"), {}}));
    trigger(menu.get(), QStringLiteral("Delete Bucket\u2026"));
    // The menu entry only asks for confirmation through the model; it is the request for it that
    // is checked here, with the account and the bucket.
    QCOMPARE(m_model->confirmDeleteBucket(),
             (AppModel::BucketDeletion{work, Bucket{QStringLiteral("photos"), {}}}));

    trigger(menu.get(), QStringLiteral("Add to Favorites"));
    QCOMPARE(m_model->favorites()->favorites().size(), 1);
    const Favorite added = m_model->favorites()->favorites().first();
    QCOMPARE(added.name, QStringLiteral("photos"));
    QCOMPARE(added.prefix, QString());
    // Entry 3 is the favorite item, after "Open", "Properties" and the separator. The menu is
    // built anew each time, so it reflects the favorites at that moment.
    QCOMPARE(titlesOf(m_sidebar->contextMenu(photos).get()).at(3),
             QStringLiteral("Remove from Favorites"));
    // A folder favorite of the bucket does not count.
    m_model->favorites()->remove(added);
    m_model->favorites()->add(work.id, QStringLiteral("photos"), QStringLiteral("2024/"),
                              QStringLiteral("2024"));
    settle();
    // The row is looked up again, because settle() may have changed the rows since the earlier
    // index was taken.
    QCOMPARE(titlesOf(m_sidebar->contextMenu(row(0, 0)).get()).at(3),
             QStringLiteral("Add to Favorites"));
}

// One favorite is a folder of a connected account; the other names a random account id, as if its
// account had been removed. The second one must still be listed and removable, but cannot be
// opened.
void TstSidebarView::favoritesSectionRowsAndMenu()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    FavoritesStore *favorites = m_model->favorites();
    favorites->add(work.id, QStringLiteral("photos"), QStringLiteral("2024/trips/"),
                   QStringLiteral("trips"));
    favorites->add(QUuid::createUuid(), QStringLiteral("photos"), QString(),
                   QStringLiteral("orphan"));
    settle();

    SidebarItemModel *rows = m_sidebar->rows();
    const QModelIndex favoritesSection = rows->favoritesSection();
    // One account is connected, so its section is 0 and the favorites come right after it.
    QCOMPARE(favoritesSection, section(1));
    QCOMPARE(text(favoritesSection), QStringLiteral("Favorites"));
    QCOMPARE(rows->rowCount(favoritesSection), 2);
    QCOMPARE(rows->rowKind(row(1, 0)), Kind::Favorite);
    QCOMPARE(text(row(1, 0)), QStringLiteral("trips"));
    // The tooltip joins account, bucket and folder. With no account to name, it shows "?" in its
    // place, and a favorite without a folder ends at the bucket.
    QCOMPARE(rows->favoriteTooltip(*rows->favorite(row(1, 0))),
             QStringLiteral("Work \u00B7 photos/2024/trips/"));
    QCOMPARE(rows->favoriteTooltip(*rows->favorite(row(1, 1))), QStringLiteral("? \u00B7 photos"));

    // Clicking a favorite opens it; one of a gone account raises the alert instead.
    m_sidebar->show();
    // Both kinds of section header start their title at the same place.
    QCOMPARE(headerTextLeft(favoritesSection), headerTextLeft(section(0)));
    m_sidebar->list()->scrollTo(row(1, 1));
    // Taken after scrolling, since the rectangle depends on the scroll position.
    const QRect orphanRect = m_sidebar->list()->visualRect(row(1, 1));
    QTest::mouseClick(m_sidebar->list()->viewport(), Qt::LeftButton, {}, orphanRect.center());
    QCOMPARE(m_model->alertMessage(),
             QStringLiteral("The account this favorite belongs to is no longer connected."));
    // The failed opening must leave no highlight behind on the clicked row.
    QVERIFY(m_sidebar->list()->selectionModel()->selectedIndexes().isEmpty());

    std::unique_ptr<QMenu> menu = m_sidebar->contextMenu(row(1, 0));
    QCOMPARE(titlesOf(menu.get()), (QStringList{QStringLiteral("Open"), QStringLiteral("|"),
                                                QStringLiteral("Remove from Favorites")}));
    trigger(menu.get(), QStringLiteral("Open"));
    QCOMPARE(m_model->selection(), (BucketSelection{work.id, QStringLiteral("photos")}));
    QCOMPARE(m_model->browser()->prefix(), QStringLiteral("2024/trips/"));
    QTRY_VERIFY(!m_model->browser()->isLoading());

    // Removing the last favorite removes the section.
    trigger(menu.get(), QStringLiteral("Remove from Favorites"));
    // The menu removed "trips"; the orphan is now first and is removed through the store itself.
    // With no favorites left, the section goes and the account's header is the one remaining
    // top-level row.
    favorites->remove(favorites->favorites().first());
    settle();
    QVERIFY(!rows->favoritesSection().isValid());
    QCOMPARE(rows->rowCount(), 1);
}

// Calls the row model's drag functions directly, without a pointer. No account is connected, so
// the favorites are the only section, and their random account id does not matter for the order.
void TstSidebarView::draggingFavoritesReordersThem()
{
    makeSidebar();
    const QUuid account = QUuid::createUuid();
    for (const char *name : {"a", "b", "c"})
        m_model->favorites()->add(account, QString::fromLatin1(name), QString(),
                                  QString::fromLatin1(name));
    settle();
    SidebarItemModel *rows = m_sidebar->rows();
    const QModelIndex favorites = rows->favoritesSection();
    const auto order = [this] {
        QStringList names;
        for (const Favorite &favorite : m_model->favorites()->favorites())
            names.append(favorite.name);
        return names;
    };

    // Packs row 2, which is "c", and drops it before row 0: a, b, c becomes c, a, b.
    std::unique_ptr<QMimeData> lastRow(rows->mimeData({rows->index(2, 0, favorites)}));
    QVERIFY(rows->dropMimeData(lastRow.get(), Qt::MoveAction, 0, 0, favorites));
    QCOMPARE(order(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // The store has the new order at once, but the rows take it over only after the event loop has
    // turned. The next row number must refer to the new order.
    settle();

    // Dropped on the section itself the rows go to its end; nowhere else is a drop taken.
    std::unique_ptr<QMimeData> firstRow(rows->mimeData({rows->index(0, 0, favorites)}));
    // Row -1 with the section as parent is Qt's way of saying "on the item". Row 0 is "c" by now,
    // so c, a, b becomes a, b, c again.
    QVERIFY(rows->dropMimeData(firstRow.get(), Qt::MoveAction, -1, 0, favorites));
    QCOMPARE(order(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    settle();
    std::unique_ptr<QMimeData> again(rows->mimeData({rows->index(0, 0, rows->favoritesSection())}));
    // Three refusals: a drop outside every section, a drop inside a favorite, and a copy in place
    // of a move.
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::MoveAction, 0, 0,
                                   rows->index(1, 0, rows->favoritesSection())));
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::CopyAction, 0, 0, rows->favoritesSection()));
}

// The add button's menu fits itself to the accounts each time it is about to show. The test emits
// that signal itself, so it reads the current entries without opening a popup.
void TstSidebarView::addMenuFollowsTheSelection()
{
    makeSidebar();
    QMenu *menu = m_sidebar->addMenu();
    QCOMPARE(m_sidebar->addButton()->toolTip(), QStringLiteral("Add an account or bucket"));
    Q_EMIT menu->aboutToShow();
    // Without an account there is nowhere to create a bucket, so "New Bucket" is not offered.
    QCOMPARE(titlesOf(menu), QStringList{QStringLiteral("Connect Account\u2026")});
    trigger(menu, QStringLiteral("Connect Account\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::connectAccount(std::nullopt));

    const Account first = TestAccounts::make(QStringLiteral("First"));
    const Account second = TestAccounts::make(QStringLiteral("Second"));
    m_model->accounts()->add(first, QStringLiteral("s"));
    m_model->accounts()->add(second, QStringLiteral("s"));
    Q_EMIT menu->aboutToShow();
    QCOMPARE(titlesOf(menu), (QStringList{QStringLiteral("Connect Account\u2026"),
                                          QStringLiteral("New Bucket\u2026")}));
    trigger(menu, QStringLiteral("New Bucket\u2026"));
    // Nothing is selected yet, so the new bucket goes to the account that was added first.
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(first));

    m_model->setSelection(BucketSelection{second.id, QStringLiteral("b")});
    Q_EMIT menu->aboutToShow();
    trigger(menu, QStringLiteral("New Bucket\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(second));

    // A selection of a gone account falls back to the first account.
    m_model->setSelection(BucketSelection{QUuid::createUuid(), QStringLiteral("b")});
    // Asked for directly, as the menu's target comes down to the same choice: the selected account
    // if it still exists, or else the first.
    QCOMPARE(m_sidebar->selectedOrFirstAccount(), first);
}

// 80 words are far more than the allowed lines can hold at 150 pixels, so the text is cut. The
// ellipsis must be part of the width that is measured, or the last line would run over.
void TstSidebarView::errorTextWrapsToThreeLines()
{
    const QFont font = SidebarDelegate::captionFont(QFont());
    const QString longText = QStringLiteral("word ").repeated(80).trimmed();
    const QStringList lines = SidebarDelegate::errorLines(longText, font, 150);
    QCOMPARE(lines.size(), SidebarDelegate::kErrorLines);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(lines.last()) <= 150);
    // A text that fits stays a single line, with no ellipsis and no empty lines to fill up.
    QCOMPARE(SidebarDelegate::errorLines(QStringLiteral("short"), font, 150),
             QStringList{QStringLiteral("short")});
}

void TstSidebarView::rightClickActsOnItsRowAlone()
{
    const Account work = showWorkWithAFavorite();
    m_model->browser()->navigate(QStringLiteral("2024/trips/"));
    QTRY_VERIFY(!m_model->browser()->isLoading());
    // The current index is remembered apart from the highlight: a right click must move neither,
    // or the arrow keys would go on from another row.
    const QModelIndex current = m_sidebar->list()->currentIndex();

    // The menu of a bucket that is not open acts on that bucket; the open one stays open.
    rightClick(row(0, 1));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(titlesOf(menu).first(), QStringLiteral("Open"));
    // trigger() does not close the open menu, so it is closed by hand before the next right click.
    trigger(menu, QStringLiteral("Delete Bucket\u2026"));
    menu->close();
    QCOMPARE(m_model->confirmDeleteBucket(),
             (AppModel::BucketDeletion{work, Bucket{QStringLiteral("backups"), {}}}));
    // "photos" is still open in the same folder, although the deletion asked for concerns
    // "backups".
    QCOMPARE(m_model->selection(), (BucketSelection{work.id, QStringLiteral("photos")}));
    QCOMPARE(m_model->browser()->prefix(), QStringLiteral("2024/trips/"));
    QCOMPARE(highlighted(), QModelIndexList{row(0, 0)});
    QCOMPARE(m_sidebar->list()->currentIndex(), current);

    // Nor does a favorite's menu move the highlight.
    rightClick(row(1, 0));
    menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(titlesOf(menu), (QStringList{QStringLiteral("Open"), QStringLiteral("|"),
                                          QStringLiteral("Remove from Favorites")}));
    menu->close();
    QCOMPARE(highlighted(), QModelIndexList{row(0, 0)});

    // The menu's "Open" is what changes the selection.
    rightClick(row(0, 1));
    menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    trigger(menu, QStringLiteral("Open"));
    menu->close();
    QCOMPARE(m_model->selection(), (BucketSelection{work.id, QStringLiteral("backups")}));
    QCOMPARE(highlighted(), QModelIndexList{row(0, 1)});
}

void TstSidebarView::menuMarksTheRowItActsOnUntilItCloses()
{
    const Account work = showWorkWithAFavorite();
    QTreeView *list = m_sidebar->list();
    // The mark is compared with the color of an active window, whatever state the list is in
    // during the test.
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    // The outline's top edge, halfway across the row.
    const auto marked = [&](const QModelIndex &index) {
        const QRect rect = list->visualRect(index);
        const QImage image = list->viewport()->grab().toImage();
        // The image is in device pixels while the row's position is in logical ones, so the point
        // is scaled. On a display with ratio 2, the point (115, 41) is read at (230, 82).
        const QColor pixel = image.pixelColor(
            QPoint(list->viewport()->width() / 2, rect.top() + 1) * image.devicePixelRatio());
        // Adds up the differences in red, green and blue and allows less than 60, which leaves
        // room for blending at the edge. Against a highlight of (0, 120, 215), a white pixel
        // differs by 255 + 135 + 40 = 430 and does not count as marked.
        return qAbs(pixel.red() - highlight.red()) + qAbs(pixel.green() - highlight.green()) +
                   qAbs(pixel.blue() - highlight.blue()) <
               60;
    };

    // A bucket that is not open, a favorite and an account header, in turn: the mark must work for
    // each of them, selectable or not.
    for (const QModelIndex &index : {row(0, 1), row(1, 0), section(0)}) {
        QVERIFY(!marked(index));
        rightClick(index);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(marked(index));
        // Another row serves as the control, so a mark drawn on everything would not pass. It is
        // the favorite when the bucket is under test, and the bucket otherwise.
        QVERIFY(!marked(index == row(0, 1) ? row(1, 0) : row(0, 1)));
        QCOMPARE(highlighted(), QModelIndexList{row(0, 0)});
        QTest::keyClick(menu, Qt::Key_Escape);
        // The mark may go only once the menu has closed, so the popup's end is waited for first.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!marked(index));
    }
}

// Follows the highlight through clicks and keys over four sections with every kind of settled row.
// The highlight belongs to the open bucket, while the list's current row is the keyboard focus and
// may rest on a favorite. The checks keep the two apart.
void TstSidebarView::highlightStaysOnTheSelectedBucket()
{
    // Work: a, b; Home: an error row; Play: c; then two favorites.
    FaultServer failing;
    failing.setFallback(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("No"))));
    FaultServer third;
    third.setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("c")})));
    m_server->setFallback(
        FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("a"), QStringLiteral("b")})));
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    const Account home = TestAccounts::connect(QStringLiteral("Home"));
    const Account play = TestAccounts::connect(QStringLiteral("Play"));
    makeSidebar();
    m_model->loadBuckets(work, false);
    // The client is made once the secret has been read, from the endpoint of that moment.
    QTRY_VERIFY(m_model->accounts()->readyClient(work.id));
    // Moving the endpoint affects clients made from now on, so the first account keeps its own
    // server and the next one gets the refusing server.
    TestAccounts::pointS3At(failing.url());
    m_model->loadBuckets(home, false);
    // The client is made once the secret has been read, from the endpoint of that moment.
    QTRY_VERIFY(m_model->accounts()->readyClient(home.id));
    TestAccounts::pointS3At(third.url());
    m_model->loadBuckets(play, false);
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    m_model->favorites()->add(work.id, QStringLiteral("a"), QString(), QStringLiteral("a"));
    m_model->favorites()->add(play.id, QStringLiteral("c"), QStringLiteral("deep/"),
                              QStringLiteral("deep"));
    // All bucket lists are in by now. Opening a bucket asks for objects instead, so the two
    // working servers change their answer.
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    third.setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    m_sidebar->show();
    // Coming on screen lists the failed account again.
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    settle();
    QCOMPARE(m_sidebar->rows()->rowKind(row(1, 0)), Kind::Error);
    // Sections 0 to 2 are the accounts in the order they were connected, and section 3 holds the
    // favorites.
    const QModelIndex a = row(0, 0), b = row(0, 1), c = row(2, 0);
    const QModelIndex favoriteA = row(3, 0), favoriteDeep = row(3, 1);
    const auto selected = [this] {
        return m_model->selection();
    };

    leftClick(a);
    QCOMPARE(selected(), (BucketSelection{work.id, QStringLiteral("a")}));
    QCOMPARE(highlighted(), QModelIndexList{a});

    // Arrowing selects buckets as a click does and passes over headers and the error row.
    key(Qt::Key_Down);
    QCOMPARE(selected(), (BucketSelection{work.id, QStringLiteral("b")}));
    QCOMPARE(highlighted(), QModelIndexList{b});
    // Between "b" and "c" lie the header of Home, its error row and the header of Play. One key
    // press passes over all three.
    key(Qt::Key_Down);
    QCOMPARE(selected(), (BucketSelection{play.id, QStringLiteral("c")}));
    QCOMPARE(highlighted(), QModelIndexList{c});
    // A plain QTreeView would collapse the section or move to its header on Left. Here the current
    // row must stay where it is.
    key(Qt::Key_Left);
    QCOMPARE(m_sidebar->list()->currentIndex(), c);

    // The focus may rest on a favorite; the highlight stays on the open bucket.
    key(Qt::Key_Down);
    QCOMPARE(m_sidebar->list()->currentIndex(), favoriteA);
    QCOMPARE(selected(), (BucketSelection{play.id, QStringLiteral("c")}));
    QCOMPARE(highlighted(), QModelIndexList{c});
    key(Qt::Key_End);
    QCOMPARE(m_sidebar->list()->currentIndex(), favoriteDeep);
    QCOMPARE(highlighted(), QModelIndexList{c});
    // The last favorite is the end of the list, so Down has nowhere to go and must not wrap
    // around.
    key(Qt::Key_Down);
    QCOMPARE(m_sidebar->list()->currentIndex(), favoriteDeep);

    // Return opens the favorite as a click does.
    key(Qt::Key_Return);
    // The favorite is a folder of the bucket that is already open, so only the folder changes.
    QCOMPARE(selected(), (BucketSelection{play.id, QStringLiteral("c")}));
    QCOMPARE(m_model->browser()->prefix(), QStringLiteral("deep/"));
    QCOMPARE(highlighted(), QModelIndexList{c});
    // Home lands on the first bucket and not on the header above it, and Up from there stays put.
    key(Qt::Key_Home);
    QCOMPARE(selected(), (BucketSelection{work.id, QStringLiteral("a")}));
    key(Qt::Key_Up);
    QCOMPARE(highlighted(), QModelIndexList{a});

    // Clicks on headers, the error row, favorites and empty space leave the highlight.
    for (const QModelIndex &other : {section(1), row(1, 0), section(3)}) {
        leftClick(other);
        QCOMPARE(highlighted(), QModelIndexList{a});
    }
    // Five pixels above the bottom edge there is no row, since all rows end well before the
    // sidebar's full height.
    QTest::mouseClick(m_sidebar->list()->viewport(), Qt::LeftButton, {},
                      QPoint(20, m_sidebar->list()->viewport()->height() - 5));
    QCOMPARE(highlighted(), QModelIndexList{a});
    // Coming from "a", the click changes both the bucket and the folder, and the highlight goes to
    // the bucket's own row and not to the favorite.
    leftClick(favoriteDeep);
    QCOMPARE(m_model->browser()->prefix(), QStringLiteral("deep/"));
    QCOMPARE(highlighted(), QModelIndexList{c});
    // Lets the last listing finish before the two local servers are destroyed at the end of the
    // test.
    QTRY_VERIFY(!m_model->browser()->isLoading());
}

// Pressing a favorite begins a possible drag, and with the list's usual handling that press would
// also select the row. The test presses, moves and releases on a favorite and looks at the
// highlight in between and afterwards.
void TstSidebarView::favoritesDragWithoutTakingTheHighlight()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_model->setBucketsByAccount({{work.id, {Bucket{QStringLiteral("photos"), {}}}}});
    for (const char *name : {"a", "b"})
        m_model->favorites()->add(work.id, QStringLiteral("photos"),
                                  QString::fromLatin1(name) + QLatin1Char('/'),
                                  QString::fromLatin1(name));
    m_sidebar->show();
    settle();
    m_model->setSelection(BucketSelection{work.id, QStringLiteral("photos")});
    QTRY_VERIFY(!m_model->browser()->isLoading());

    QWidget *viewport = m_sidebar->list()->viewport();
    // The second favorite, "b", so the pointer can move up and stay inside the list.
    const QPoint from = m_sidebar->list()->visualRect(row(1, 1)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QCOMPARE(highlighted(), QModelIndexList{row(0, 0)});
    // The drag starts once the pointer has moved far enough, carrying the pressed favorite.
    QTest::mouseMove(viewport, from - QPoint(0, 2 * QApplication::startDragDistance()));
    // A QDrag is a child of the widget it starts from, so the list's children tell whether a drag
    // began and what it carries.
    const QList<QDrag *> drags = m_sidebar->list()->findChildren<QDrag *>();
    QCOMPARE(drags.size(), 1);
    // What the model packs for row "b" is the reference. Equal bytes mean that the drag carries
    // the pressed favorite and not the highlighted bucket.
    std::unique_ptr<QMimeData> pressed(m_sidebar->rows()->mimeData({row(1, 1)}));
    const QString type = QString::fromLatin1(SidebarItemModel::kFavoriteRowsMimeType);
    QCOMPARE(drags.first()->mimeData()->data(type), pressed->data(type));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
    // However the drag ended, the highlight is the open bucket's.
    QCOMPARE(highlighted(), QModelIndexList{row(0, 0)});
    QCOMPARE(m_model->selection(), (BucketSelection{work.id, QStringLiteral("photos")}));
}

// Adds, moves and removes a favorite while the data folder refuses writing. The change must show
// in the sidebar each time, the alert must come up once, and the file must keep "a" and "b". The
// shown order goes from a, b to a, b, photos, then photos, a, b, then photos, b.
void TstSidebarView::favoritesThatCannotBeSavedRaiseTheAlert()
{
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_model->setBucketsByAccount({{work.id, {Bucket{QStringLiteral("photos"), {}}}}});
    for (const char *name : {"a", "b"})
        m_model->favorites()->add(work.id, QStringLiteral("photos"),
                                  QString::fromLatin1(name) + QLatin1Char('/'),
                                  QString::fromLatin1(name));
    // A new store reads the file afresh, so this sees what was saved and not what the model holds
    // in memory.
    const auto onDisk = [] {
        const FavoritesStore stored(FavoritesStore::storagePath());
        QStringList names;
        for (const Favorite &favorite : stored.favorites())
            names.append(favorite.name);
        return names;
    };
    const auto shown = [this] {
        QStringList names;
        const QModelIndex favorites = m_sidebar->rows()->favoritesSection();
        for (int i = 0; i < m_sidebar->rows()->rowCount(favorites); ++i)
            names.append(text(m_sidebar->rows()->index(i, 0, favorites)));
        return names;
    };
    const QStringList saved{QStringLiteral("a"), QStringLiteral("b")};
    // The starting state has to be on disk before the folder is locked, or the later comparisons
    // would say nothing.
    QCOMPARE(onDisk(), saved);

    ReadOnlyFolder folder(m_home->dataFolder());
    // Where the folder cannot be made read-only the saves would succeed, so the test is skipped
    // with the reason.
    if (!folder.isActive())
        QSKIP(qPrintable(folder.failure()));
    m_sidebar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
    settle();
    // Created after the setup, so that it records only the alerts of the changes below.
    QSignalSpy alerts(m_model.get(), &AppModel::alertMessageChanged);
    const QString failure =
        QStringLiteral("The favorites couldn\u2019t be saved: Permission denied.");
    // Each change shows the failure once and stands for the run; the file keeps its last state.
    const auto failedOnce = [&](const QStringList &expected) {
        // The rows must catch up before they are compared. The alert count would also reveal a
        // second alert raised in that time.
        settle();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(m_model->alertMessage(), failure);
        QCOMPARE(shown(), expected);
        QCOMPARE(onDisk(), saved);
        // As dismissing the alert does.
        m_model->setAlertMessage(std::nullopt);
        // Cleared last, because taking the message away is itself a change that the spy may have
        // recorded.
        alerts.clear();
    };

    QVERIFY(chooseFromMenu(row(0, 0), QStringLiteral("Add to Favorites")));
    failedOnce({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("photos")});
    // A failed check inside failedOnce() leaves only the lambda, so the test has to stop itself
    // here.
    if (QTest::currentTestFailed())
        return;

    // The last favorite dropped above the first: what the list hands its rows when a drag ends
    // there (the offscreen platform runs no drag of its own).
    std::unique_ptr<QMimeData> dragged(m_sidebar->rows()->mimeData({row(1, 2)}));
    QVERIFY(m_sidebar->rows()->dropMimeData(dragged.get(), Qt::MoveAction, 0, 0,
                                            m_sidebar->rows()->favoritesSection()));
    failedOnce({QStringLiteral("photos"), QStringLiteral("a"), QStringLiteral("b")});
    if (QTest::currentTestFailed())
        return;

    // Row 1 is "a" after the move, which leaves "photos" and "b".
    QVERIFY(chooseFromMenu(row(1, 1), QStringLiteral("Remove from Favorites")));
    failedOnce({QStringLiteral("photos"), QStringLiteral("b")});
}

// The busy indicator is painted by the list and is no widget of its own, so the test watches paint
// events and compares pictures of the row.
void TstSidebarView::loadingRowAnimatesItsBusyIndicator()
{
    FaultServer::Reply slow = FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("b")}));
    // Longer than all the observations of the "Loading" row together, so the list cannot arrive
    // while the animation is being watched.
    slow.delayMs = 2000;
    m_server->setFallback(slow);
    TestAccounts::connect(QStringLiteral("Work"));
    makeSidebar();
    m_sidebar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
    settle();
    QCOMPARE(m_sidebar->rows()->rowKind(row(0, 0)), Kind::Loading);
    QVERIFY(m_sidebar->findChildren<QProgressBar *>().isEmpty());

    // The busy indicator turns by itself, repainting only the loading row.
    const QRect loadingRow = m_sidebar->list()->visualRect(row(0, 0));
    PaintCounter paints(m_sidebar->list()->viewport());
    QTest::qWait(500);
    // No input arrives during the wait, so repeated paints must come from the animation's own
    // timing.
    QVERIFY2(paints.count >= 2, qPrintable(QString::number(paints.count)));
    // The bounding rectangle covers everything painted since the counter was made, so a single
    // repaint outside the row would fail this. It is checked before the grabs below, which paint
    // as well.
    QVERIFY(QRegion(loadingRow).contains(paints.painted.boundingRect()));
    const QImage first = m_sidebar->list()->viewport()->grab(loadingRow).toImage();
    // Three frames give the indicator time to turn visibly, with some slack for a late timer.
    QTest::qWait(3 * BusyIndicator::kFrameMilliseconds);
    QVERIFY(m_sidebar->list()->viewport()->grab(loadingRow).toImage() != first);

    // Once the list is in, nothing repaints any more.
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    settle();
    QCOMPARE(m_sidebar->rows()->rowKind(row(0, 0)), Kind::Bucket);
    QTest::qWait(100);
    // The pause before this lets the repaints caused by the new rows pass; from here on none is
    // expected. A timer left running would show up as a count above 0.
    paints.count = 0;
    QTest::qWait(300);
    QCOMPARE(paints.count, 0);
}

// Compares pixel positions: the headers' symbols against the title above the list, and the right
// end of the error text against that of a bucket's name. The name and the error message are both
// long, so both texts reach their right limit.
void TstSidebarView::headersAndRowsLineUp()
{
    FaultServer failing;
    failing.setFallback(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("SignatureDoesNotMatch"),
                              QStringLiteral("The request signature we calculated does not match "
                                             "the signature you provided. Check your key."))));
    const Account work = TestAccounts::connect(QStringLiteral("Work"));
    const Account home = TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
    // Gives the first account its list directly, so only the second one is listed from the
    // refusing server.
    m_model->setBucketsByAccount(
        {{work.id,
          {Bucket{QStringLiteral("a-bucket-whose-name-is-far-too-long-for-the-sidebar"), {}}}}});
    TestAccounts::pointS3At(failing.url());
    m_model->loadBuckets(home, false);
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    m_model->favorites()->add(work.id, QStringLiteral("b"), QString(), QStringLiteral("b"));
    m_sidebar->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sidebar.get()));
    settle();
    QTreeView *list = m_sidebar->list();

    // The headers' symbols start where the sidebar's title does, and every header looks alike.
    QLabel *title = nullptr;
    for (QLabel *label : m_sidebar->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Cairnbox"))
            title = label;
    }
    QVERIFY(title);
    for (const QModelIndex &header : {section(0), section(1), section(2)}) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(header);
        // An item view may have no icon size set, which reads as invalid; 16 by 16 is then used
        // for the layout.
        option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
        static_cast<SidebarDelegate *>(list->itemDelegate())->initStyleOption(&option, header);
        const QRect symbol =
            list->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, list);
        // The symbol's position is in the list's viewport and is mapped to the sidebar, so that it
        // can be compared with the title's place there.
        QCOMPARE(list->viewport()->mapTo(m_sidebar.get(), symbol.topLeft()).x(),
                 title->geometry().left());
        // Text color and bold font must be the same for all headers, with no color of its own from
        // the model, so accounts and favorites look alike.
        QCOMPARE(option.palette.color(QPalette::Text), list->palette().color(QPalette::Text));
        QCOMPARE(option.font.bold(), true);
        QVERIFY(!header.data(Qt::ForegroundRole).isValid());
    }
    // Sections after the first stand a little apart.
    QCOMPARE(list->visualRect(section(1)).height(),
             list->visualRect(section(0)).height() + SidebarDelegate::kSectionSpacing);

    // The error text stops where the other rows' text does. Showing the sidebar lists an
    // account without a list again: its error row comes back once that listing fails too.
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    settle();
    QStyleOptionViewItem bucketOption;
    bucketOption.initFrom(list);
    bucketOption.rect = list->visualRect(row(0, 0));
    static_cast<SidebarDelegate *>(list->itemDelegate())->initStyleOption(&bucketOption, row(0, 0));
    // The style's text rectangle still includes a margin at its end, and right() is the last
    // column inside it. With a rectangle ending at 200 and a margin of 3, the text may reach 200 -
    // 3 - 1 = 196.
    const int textEnd =
        list->style()->subElementRect(QStyle::SE_ItemViewItemText, &bucketOption, list).right() -
        list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) - 1;
    // One picture serves both measurements, so they come from the same layout.
    const QImage image = list->viewport()->grab().toImage();
    const int bucketInk = rightmostInk(image, list->visualRect(row(0, 0)));
    const int errorInk = rightmostInk(image, list->visualRect(row(1, 0)));
    // The first condition rules out -1, the answer when no text was found at all.
    QVERIFY(bucketInk > 0 && bucketInk <= textEnd);
    // Wrapping at words seldom fills a line to the last pixel, so 40 pixels of slack are allowed.
    // With a limit of 196, the longest line must end between 157 and 196: wrapping too early fails
    // as well as running over.
    QVERIFY2(errorInk > textEnd - 40 && errorInk <= textEnd,
             qPrintable(QStringLiteral("%1 against %2").arg(errorInk).arg(textEnd)));
}

QTEST_MAIN(TstSidebarView)
#include "tst_sidebarview.moc"
