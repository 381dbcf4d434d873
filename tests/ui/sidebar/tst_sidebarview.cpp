#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "support/faultserver.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sidebar/sidebardelegate.h"
#include "ui/sidebar/sidebarmodel.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/testaccounts.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

using Kind = SidebarModel::RowKind;

namespace {

QStringList titlesOf(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return titles;
}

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

private:
    void makeSidebar();
    QModelIndex section(int row) const { return m_sidebar->rows()->index(row, 0); }
    QModelIndex row(int sectionRow, int row) const
    {
        return m_sidebar->rows()->index(row, 0, section(sectionRow));
    }
    QString text(const QModelIndex &index) const { return index.data(Qt::DisplayRole).toString(); }
    int headerTextLeft(const QModelIndex &header) const;
    void settle() const;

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
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    TestAccounts::pointS3At(m_server->url());
}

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
    m_rowsTester = std::make_unique<QAbstractItemModelTester>(
        m_sidebar->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_sidebar->resize(230, 500);
}

void TstSidebarView::settle() const
{
    // The rows follow the model once per turn of the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

int TstSidebarView::headerTextLeft(const QModelIndex &header) const
{
    // Where the list's style puts the title of the row, laid out as the list lays it out.
    QTreeView *list = m_sidebar->list();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualRect(header);
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    option.decorationSize = QSize(icon, icon);
    static_cast<SidebarDelegate *>(list->itemDelegate())->initStyleOption(&option, header);
    return list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list).left();
}

void TstSidebarView::sectionsShowLoadingErrorAndBucketRows()
{
    FaultServer other;
    FaultServer::Reply slow = FaultServer::Reply::ok(
        S3Replies::bucketList({QStringLiteral("b1"), QStringLiteral("<b>two</b>")}));
    slow.delayMs = 300;
    m_server->enqueue(slow);
    other.enqueue(FaultServer::Reply::status(
        403, S3Replies::error(QStringLiteral("AccessDenied"), QStringLiteral("<i>No</i> way"))));
    const Account work = TestAccounts::connect(QStringLiteral("Work & <Play>"));
    const Account home = TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
    // Each account's client talks to its own server.
    m_model->loadBuckets(work, false);
    TestAccounts::pointS3At(other.url());
    m_model->loadBuckets(home, false);
    settle();

    SidebarModel *rows = m_sidebar->rows();
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(text(section(0)), QStringLiteral("Work & <Play>"));
    QCOMPARE(rows->rowKind(section(0)), Kind::AccountHeader);
    QCOMPARE(rows->rowCount(section(0)), 1);
    QCOMPARE(rows->rowKind(row(0, 0)), Kind::Loading);
    QCOMPARE(text(row(0, 0)), QStringLiteral("Loading\u2026"));
    QVERIFY(m_sidebar->list()->indexWidget(row(0, 0)));

    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());
    settle();
    QCOMPARE(rows->rowCount(section(0)), 2);
    QCOMPARE(rows->rowKind(row(0, 1)), Kind::Bucket);
    QCOMPARE(text(row(0, 1)), QStringLiteral("<b>two</b>"));
    QCOMPARE(rows->flags(row(0, 1)) & Qt::ItemIsSelectable, Qt::ItemIsSelectable);
    QCOMPARE(rows->flags(section(0)) & Qt::ItemIsSelectable, Qt::NoItemFlags);

    QCOMPARE(rows->rowCount(section(1)), 1);
    QCOMPARE(rows->rowKind(row(1, 0)), Kind::Error);
    QVERIFY(text(row(1, 0)).contains(QStringLiteral("<i>No</i> way")));
    // The tooltip shows the whole text as written, markup included.
    const QString tooltip = row(1, 0).data(Qt::ToolTipRole).toString();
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

void TstSidebarView::listsLoadWhenShownAndWhenAccountsChange()
{
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::bucketList({QStringLiteral("b")})));
    TestAccounts::connect(QStringLiteral("Work"));
    TestAccounts::connect(QStringLiteral("Home"));
    makeSidebar();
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
    QTRY_VERIFY(m_model->bucketsByAccount().size() == 2 && m_model->loadingBuckets().isEmpty());
    settle();
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    QItemSelectionModel *selection = m_sidebar->list()->selectionModel();

    // Choosing a row writes the model; two buckets of one name stay apart.
    selection->setCurrentIndex(row(1, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_model->selection(), (BucketSelection{home.id, QStringLiteral("same")}));
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{row(1, 0)});

    // A selection made elsewhere moves the highlight.
    m_model->setSelection(BucketSelection{work.id, QStringLiteral("same")});
    QCOMPARE(selection->selectedIndexes(), QModelIndexList{row(0, 0)});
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
    QVERIFY(m_model->loadingBuckets().contains(work.id));
    QTRY_VERIFY(m_model->loadingBuckets().isEmpty());

    // Removed at once, with no question asked.
    trigger(menu.get(), QStringLiteral("Remove Account\u2026"));
    QVERIFY(m_model->accounts()->accounts().isEmpty());
    settle();
    QCOMPARE(m_sidebar->rows()->rowCount(), 0);
}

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
    QTRY_VERIFY(!m_model->browser()->isLoading());
    // "Open" on the selected bucket opens its root again.
    m_model->browser()->navigate(QStringLiteral("deep/"));
    trigger(menu.get(), QStringLiteral("Open"));
    QCOMPARE(m_model->browser()->prefix(), QString());
    QVERIFY(!m_model->browser()->canGoBack());

    trigger(menu.get(), QStringLiteral("Properties\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::bucketInfo(work, Bucket{QStringLiteral("photos"), {}}));
    trigger(menu.get(), QStringLiteral("Delete Bucket\u2026"));
    QCOMPARE(m_model->confirmDeleteBucket(),
             (AppModel::BucketDeletion{work, Bucket{QStringLiteral("photos"), {}}}));

    trigger(menu.get(), QStringLiteral("Add to Favorites"));
    QCOMPARE(m_model->favorites()->favorites().size(), 1);
    const Favorite added = m_model->favorites()->favorites().first();
    QCOMPARE(added.name, QStringLiteral("photos"));
    QCOMPARE(added.prefix, QString());
    QCOMPARE(titlesOf(m_sidebar->contextMenu(photos).get()).at(3),
             QStringLiteral("Remove from Favorites"));
    // A folder favorite of the bucket does not count.
    m_model->favorites()->remove(added);
    m_model->favorites()->add(work.id, QStringLiteral("photos"), QStringLiteral("2024/"),
                              QStringLiteral("2024"));
    settle();
    QCOMPARE(titlesOf(m_sidebar->contextMenu(row(0, 0)).get()).at(3),
             QStringLiteral("Add to Favorites"));
}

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

    SidebarModel *rows = m_sidebar->rows();
    const QModelIndex favoritesSection = rows->favoritesSection();
    QCOMPARE(favoritesSection, section(1));
    QCOMPARE(text(favoritesSection), QStringLiteral("Favorites"));
    QCOMPARE(rows->rowCount(favoritesSection), 2);
    QCOMPARE(rows->rowKind(row(1, 0)), Kind::Favorite);
    QCOMPARE(text(row(1, 0)), QStringLiteral("trips"));
    QCOMPARE(rows->favoriteTooltip(*rows->favorite(row(1, 0))),
             QStringLiteral("Work \u00B7 photos/2024/trips/"));
    QCOMPARE(rows->favoriteTooltip(*rows->favorite(row(1, 1))), QStringLiteral("? \u00B7 photos"));

    // Clicking a favorite opens it; one of a gone account raises the alert instead.
    m_sidebar->show();
    // Both kinds of section header start their title at the same place.
    QCOMPARE(headerTextLeft(favoritesSection), headerTextLeft(section(0)));
    m_sidebar->list()->scrollTo(row(1, 1));
    const QRect orphanRect = m_sidebar->list()->visualRect(row(1, 1));
    QTest::mouseClick(m_sidebar->list()->viewport(), Qt::LeftButton, {}, orphanRect.center());
    QCOMPARE(m_model->alertMessage(),
             QStringLiteral("The account this favorite belongs to is no longer connected."));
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
    favorites->remove(favorites->favorites().first());
    settle();
    QVERIFY(!rows->favoritesSection().isValid());
    QCOMPARE(rows->rowCount(), 1);
}

void TstSidebarView::draggingFavoritesReordersThem()
{
    makeSidebar();
    const QUuid account = QUuid::createUuid();
    for (const char *name : {"a", "b", "c"})
        m_model->favorites()->add(account, QString::fromLatin1(name), QString(),
                                  QString::fromLatin1(name));
    settle();
    SidebarModel *rows = m_sidebar->rows();
    const QModelIndex favorites = rows->favoritesSection();
    const auto order = [this] {
        QStringList names;
        for (const Favorite &favorite : m_model->favorites()->favorites())
            names.append(favorite.name);
        return names;
    };

    std::unique_ptr<QMimeData> lastRow(rows->mimeData({rows->index(2, 0, favorites)}));
    QVERIFY(rows->dropMimeData(lastRow.get(), Qt::MoveAction, 0, 0, favorites));
    QCOMPARE(order(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    settle();

    // Dropped on the section itself the rows go to its end; nowhere else is a drop taken.
    std::unique_ptr<QMimeData> firstRow(rows->mimeData({rows->index(0, 0, favorites)}));
    QVERIFY(rows->dropMimeData(firstRow.get(), Qt::MoveAction, -1, 0, favorites));
    QCOMPARE(order(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    settle();
    std::unique_ptr<QMimeData> again(rows->mimeData({rows->index(0, 0, rows->favoritesSection())}));
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::MoveAction, 0, 0, QModelIndex()));
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::MoveAction, 0, 0,
                                   rows->index(1, 0, rows->favoritesSection())));
    QVERIFY(!rows->canDropMimeData(again.get(), Qt::CopyAction, 0, 0, rows->favoritesSection()));
}

void TstSidebarView::addMenuFollowsTheSelection()
{
    makeSidebar();
    QMenu *menu = m_sidebar->addMenu();
    QCOMPARE(m_sidebar->addButton()->toolTip(), QStringLiteral("Add an account or bucket"));
    Q_EMIT menu->aboutToShow();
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
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(first));

    m_model->setSelection(BucketSelection{second.id, QStringLiteral("b")});
    Q_EMIT menu->aboutToShow();
    trigger(menu, QStringLiteral("New Bucket\u2026"));
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(second));

    // A selection of a gone account falls back to the first account.
    m_model->setSelection(BucketSelection{QUuid::createUuid(), QStringLiteral("b")});
    QCOMPARE(m_sidebar->selectedOrFirstAccount(), first);
}

void TstSidebarView::errorTextWrapsToThreeLines()
{
    const QFont font = SidebarDelegate::captionFont(QFont());
    const QString longText = QStringLiteral("word ").repeated(80).trimmed();
    const QStringList lines = SidebarDelegate::errorLines(longText, font, 150);
    QCOMPARE(lines.size(), SidebarDelegate::kErrorLines);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(lines.last()) <= 150);
    QCOMPARE(SidebarDelegate::errorLines(QStringLiteral("short"), font, 150),
             QStringList{QStringLiteral("short")});
}

QTEST_MAIN(TstSidebarView)
#include "tst_sidebarview.moc"
