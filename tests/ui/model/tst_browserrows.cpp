#include "core/s3/s3object.h"
#include "support/faultserver.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A view adapter as the listing table has one: a flat table over displayedRows() that follows
// the model's signals, remapping persistent indexes by key.
class RowsAdapter : public QAbstractTableModel
{
public:
    explicit RowsAdapter(BrowserModel *browser) : m_browser(browser)
    {
        connect(browser, &BrowserModel::rowsAboutToBeReset, this, [this] { beginResetModel(); });
        connect(browser, &BrowserModel::rowsReset, this, [this] { endResetModel(); });
        connect(browser, &BrowserModel::rowsAboutToChange, this, [this] {
            Q_EMIT layoutAboutToBeChanged();
            m_saved = persistentIndexList();
            m_savedKeys.clear();
            for (const QModelIndex &index : std::as_const(m_saved))
                m_savedKeys.append(index.data(Qt::UserRole).toString());
        });
        connect(browser, &BrowserModel::rowsChanged, this, [this] {
            QModelIndexList moved;
            for (qsizetype i = 0; i < m_saved.size(); ++i) {
                const int row = m_browser->rowOfKey(m_savedKeys[i]);
                moved.append(row < 0 ? QModelIndex() : index(row, m_saved[i].column()));
            }
            changePersistentIndexList(m_saved, moved);
            m_saved.clear();
            Q_EMIT layoutChanged();
        });
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_browser->displayedRows().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const BrowserRow &row = m_browser->displayedRows()[index.row()];
        if (role == Qt::UserRole)
            return row.item().key;
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? QVariant(row.item().name()) : QVariant(row.depth);
        return {};
    }

private:
    BrowserModel *m_browser;
    QModelIndexList m_saved;
    QStringList m_savedKeys;
};

S3Object object(const QString &key, qint64 size, int day)
{
    std::optional<QDateTime> date;
    if (day > 0)
        date = QDateTime(QDate(2024, 5, day), QTime(10, 0), Qt::UTC);
    return {key, size, date, u"e"_s + key};
}

QStringList namesOf(const QList<BrowserItem> &items)
{
    QStringList names;
    for (const BrowserItem &item : items)
        names.append(item.name());
    return names;
}

QStringList namesOf(const QList<BrowserRow> &rows)
{
    QStringList names;
    for (const BrowserRow &row : rows)
        names.append(row.item().name());
    return names;
}

// "name" for depth 0, "  name" for depth 1, ...
QStringList rowTexts(const QList<BrowserRow> &rows)
{
    QStringList texts;
    for (const BrowserRow &row : rows)
        texts.append(QString(row.depth * 2, u' ') + row.item().name());
    return texts;
}

} // namespace

// The rows the views show: each column's order in both directions with folders first and ties
// in listing order, the filter's rules, the selection in display order, and the signals that let
// a view keep its place while pages and folders arrive.
class TstBrowserRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sortOrders_data();
    void sortOrders();
    void digitRunsCompareByValue();
    void laterPagesJoinTheChosenOrder_data();
    void laterPagesJoinTheChosenOrder();
    void filterRules_data();
    void filterRules();
    void filterMatchesCanonicallyAndCaselessly_data();
    void filterMatchesCanonicallyAndCaselessly();
    void selectionFollowsTheDisplayedRows();
    void iconsModeKeepsOnlyWhatTheGridShows();
    void viewsKeepTheirPlaceWhilePagesAndFoldersArrive();

private:
    // A browser over the fault server, showing the bucket root listed from `page`.
    void showListing(const QByteArray &page);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstBrowserRows::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstBrowserRows::init()
{
    m_home->clear();
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
}

void TstBrowserRows::cleanup()
{
    m_rig.reset();
}

void TstBrowserRows::showListing(const QByteArray &page)
{
    m_rig->server().enqueue(FaultServer::Reply::ok(page));
    m_rig->browser()->open(m_rig->account(), u"bucket"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(m_rig->browser()->listingError(), std::nullopt);
}

void TstBrowserRows::sortOrders_data()
{
    QTest::addColumn<BrowserColumn>("column");
    QTest::addColumn<Qt::SortOrder>("direction");
    QTest::addColumn<QStringList>("names");

    // Listed as: C-folder, A-folder, B.txt (3 bytes, day 2), a.txt (3, day 1), file10 (1,
    // undated), file2 (20, day 3), Notes.md (5, day 2).
    const auto asc = Qt::AscendingOrder;
    const auto desc = Qt::DescendingOrder;
    QTest::newRow("name") << BrowserColumn::Name << asc
                          << QStringList{u"A-folder"_s, u"C-folder"_s, u"a.txt"_s,   u"B.txt"_s,
                                         u"file2"_s,    u"file10"_s,   u"Notes.md"_s};
    QTest::newRow("name, descending")
        << BrowserColumn::Name << desc
        << QStringList{u"C-folder"_s, u"A-folder"_s, u"Notes.md"_s, u"file10"_s,
                       u"file2"_s,    u"B.txt"_s,    u"a.txt"_s};
    // Equal sizes (the folders' 0, the two 3-byte files) keep their listing order.
    QTest::newRow("size") << BrowserColumn::Size << asc
                          << QStringList{u"C-folder"_s, u"A-folder"_s, u"file10"_s, u"B.txt"_s,
                                         u"a.txt"_s,    u"Notes.md"_s, u"file2"_s};
    QTest::newRow("size, descending")
        << BrowserColumn::Size << desc
        << QStringList{u"C-folder"_s, u"A-folder"_s, u"file2"_s, u"Notes.md"_s,
                       u"B.txt"_s,    u"a.txt"_s,    u"file10"_s};
    // Undated first; the two files of day 2 keep their listing order.
    QTest::newRow("date") << BrowserColumn::Modified << asc
                          << QStringList{u"C-folder"_s, u"A-folder"_s, u"file10"_s, u"a.txt"_s,
                                         u"B.txt"_s,    u"Notes.md"_s, u"file2"_s};
    QTest::newRow("date, descending")
        << BrowserColumn::Modified << desc
        << QStringList{u"C-folder"_s, u"A-folder"_s, u"file2"_s, u"B.txt"_s,
                       u"Notes.md"_s, u"a.txt"_s,    u"file10"_s};
    // "Document" < "Markdown Document" < "Plain Text Document".
    QTest::newRow("kind") << BrowserColumn::Kind << asc
                          << QStringList{u"C-folder"_s, u"A-folder"_s, u"file10"_s, u"file2"_s,
                                         u"Notes.md"_s, u"B.txt"_s,    u"a.txt"_s};
    QTest::newRow("kind, descending")
        << BrowserColumn::Kind << desc
        << QStringList{u"C-folder"_s, u"A-folder"_s, u"B.txt"_s, u"a.txt"_s,
                       u"Notes.md"_s, u"file10"_s,   u"file2"_s};
}

void TstBrowserRows::sortOrders()
{
    QFETCH(BrowserColumn, column);
    QFETCH(Qt::SortOrder, direction);
    QFETCH(QStringList, names);
    showListing(S3Replies::objectPage({object(u"B.txt"_s, 3, 2), object(u"a.txt"_s, 3, 1),
                                       object(u"file10"_s, 1, 0), object(u"file2"_s, 20, 3),
                                       object(u"Notes.md"_s, 5, 2)},
                                      {u"C-folder/"_s, u"A-folder/"_s}, false));
    m_rig->browser()->setSortOrder({column, direction});
    QCOMPARE(namesOf(m_rig->browser()->displayedItems()), names);
    QStringList rowNames;
    for (const BrowserRow &row : m_rig->browser()->displayedRows())
        rowNames.append(row.item().name());
    QCOMPARE(rowNames, names);
}

void TstBrowserRows::digitRunsCompareByValue()
{
    // Pages arrive out of order: the merge of a later page keeps one name order.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
        {object(u"img100.png"_s, 1, 1), object(u"IMG9.png"_s, 1, 1), object(u"img10.png"_s, 1, 1)},
        {}, true, u"next"_s)));
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
        {object(u"img1.png"_s, 1, 1), object(u"Img10.png"_s, 1, 1), object(u"img 2.png"_s, 1, 1)},
        {}, false)));
    m_rig->browser()->open(m_rig->account(), u"bucket"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    // "img10" and "Img10" differ only in case: listing order decides.
    QCOMPARE(namesOf(m_rig->browser()->displayedItems()),
             (QStringList{u"img 2.png"_s, u"img1.png"_s, u"IMG9.png"_s, u"img10.png"_s,
                          u"Img10.png"_s, u"img100.png"_s}));
}

void TstBrowserRows::laterPagesJoinTheChosenOrder_data()
{
    QTest::addColumn<BrowserColumn>("column");
    QTest::addColumn<Qt::SortOrder>("direction");
    for (const auto &[column, title] : {std::pair{BrowserColumn::Name, "name"},
                                        {BrowserColumn::Size, "size"},
                                        {BrowserColumn::Kind, "kind"},
                                        {BrowserColumn::Modified, "date"}}) {
        QTest::addRow("%s", title) << column << Qt::AscendingOrder;
        QTest::addRow("%s, descending", title) << column << Qt::DescendingOrder;
    }
}

void TstBrowserRows::laterPagesJoinTheChosenOrder()
{
    QFETCH(BrowserColumn, column);
    QFETCH(Qt::SortOrder, direction);
    // Each page holds folders, ties and undated files that sort among the other page's.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
        {object(u"B.txt"_s, 3, 2), object(u"file10"_s, 1, 0), object(u"x.md"_s, 7, 4)}, {u"M/"_s},
        true, u"next"_s)));
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage({object(u"a.txt"_s, 3, 1), object(u"file2"_s, 20, 0),
                               object(u"Notes.md"_s, 5, 2), object(u"b.TXT"_s, 3, 2)},
                              {u"A/"_s}, false)));
    m_rig->browser()->setSortOrder({column, direction});
    m_rig->browser()->open(m_rig->account(), u"bucket"_s);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    const QStringList kept = namesOf(m_rig->browser()->displayedRows());
    QCOMPARE(kept.size(), 9);

    // Sorting the whole listing afresh gives the same rows.
    m_rig->browser()->setSortOrder(
        {column == BrowserColumn::Size ? BrowserColumn::Name : BrowserColumn::Size, direction});
    m_rig->browser()->setSortOrder({column, direction});
    QCOMPARE(namesOf(m_rig->browser()->displayedRows()), kept);
    QCOMPARE(QSet<QString>(kept.begin(), kept.begin() + 2), (QSet<QString>{u"A"_s, u"M"_s}));
}

void TstBrowserRows::filterRules_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("empty") << QString()
                           << QStringList{u"photos"_s,      u"  2024"_s,       u"  beach.jpg"_s,
                                          u"  notes.txt"_s, u"my notes.TXT"_s, u"readme"_s};
    QTest::newRow("case ignored") << u"TXT"_s << QStringList{u"  notes.txt"_s, u"my notes.TXT"_s};
    // A child matches on its own, at its depth; its folder row goes.
    QTest::newRow("only a child") << u"beach"_s << QStringList{u"  beach.jpg"_s};
    // A matching folder keeps none of its children.
    QTest::newRow("only the folder") << u"phot"_s << QStringList{u"photos"_s};
    // Names never hold "/".
    QTest::newRow("slash") << u"photos/"_s << QStringList{};
    // Used as typed: a blank is a character like any other.
    QTest::newRow("one blank") << u" "_s << QStringList{u"my notes.TXT"_s};
}

void TstBrowserRows::filterRules()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, rows);
    showListing(S3Replies::objectPage({object(u"my notes.TXT"_s, 1, 1), object(u"readme"_s, 1, 1)},
                                      {u"photos/"_s}, false));
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
        {object(u"photos/notes.txt"_s, 1, 1), object(u"photos/beach.jpg"_s, 1, 1)},
        {u"photos/2024/"_s}, false)));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"photos/"_s));
    QTRY_VERIFY(m_rig->browser()->loadingFolders().isEmpty());

    m_rig->browser()->setSearchText(filter);
    QCOMPARE(rowTexts(m_rig->browser()->displayedRows()), rows);
    // The grid shows the listed level only.
    for (const BrowserRow &row : m_rig->browser()->displayedItems())
        QVERIFY(row.key() == u"photos/"_s || !row.key().startsWith(u"photos/"_s));
}

void TstBrowserRows::filterMatchesCanonicallyAndCaselessly_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");

    // Stored: "café" decomposed, "CAFÉ" composed, "Straße", "STRASSE", "ｆｕｌｌ" in full width,
    // "İnce" and "ẹ́wà".
    const QString decomposed = u"cafe\u0301 menu.txt"_s;
    QTest::newRow("composed finds both forms")
        << u"caf\u00E9"_s << QStringList{decomposed, u"CAF\u00C9.png"_s};
    QTest::newRow("decomposed finds both forms")
        << u"CAFE\u0301"_s << QStringList{decomposed, u"CAF\u00C9.png"_s};
    QTest::newRow("ss finds sharp s")
        << u"STRASSE"_s << QStringList{u"STRASSE.txt"_s, u"Stra\u00DFe.md"_s};
    QTest::newRow("sharp s finds ss")
        << u"\u00DF"_s << QStringList{u"STRASSE.txt"_s, u"Stra\u00DFe.md"_s};
    // A plain letter is not the base of an accented one, also where no composed letter exists:
    // "İ" folds to "i" + U+0307, "ẹ́" composes to "ẹ" + U+0301.
    QTest::newRow("plain letter stays apart") << u"cafe"_s << QStringList{};
    QTest::newRow("plain i stays apart from dotted capital I") << u"i"_s << QStringList{};
    QTest::newRow("dotted capital I finds itself")
        << u"\u0130N"_s << QStringList{u"\u0130nce.txt"_s};
    QTest::newRow("a letter stays apart from itself with one more mark")
        << u"\u1EB9"_s << QStringList{};
    QTest::newRow("a letter with two marks finds itself")
        << u"e\u0301\u0323w"_s << QStringList{u"\u1EB9\u0301w\u00E0.txt"_s};
    // Compatibility forms are other characters.
    QTest::newRow("full width stays apart") << u"full"_s << QStringList{};
    QTest::newRow("full width finds itself")
        << u"\uFF26\uFF35"_s << QStringList{u"\uFF46\uFF55\uFF4C\uFF4C.txt"_s};
}

void TstBrowserRows::filterMatchesCanonicallyAndCaselessly()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    showListing(S3Replies::objectPage(
        {object(u"cafe\u0301 menu.txt"_s, 1, 1), object(u"CAF\u00C9.png"_s, 1, 1),
         object(u"Stra\u00DFe.md"_s, 1, 1), object(u"STRASSE.txt"_s, 1, 1),
         object(u"\uFF46\uFF55\uFF4C\uFF4C.txt"_s, 1, 1), object(u"\u0130nce.txt"_s, 1, 1),
         object(u"\u1EB9\u0301w\u00E0.txt"_s, 1, 1)},
        {}, false));
    m_rig->browser()->setSearchText(filter);
    QStringList shown = namesOf(m_rig->browser()->displayedRows());
    shown.sort();
    names.sort();
    QCOMPARE(shown, names);
}

void TstBrowserRows::selectionFollowsTheDisplayedRows()
{
    showListing(S3Replies::objectPage(
        {object(u"b.txt"_s, 1, 1), object(u"a.txt"_s, 1, 1), object(u"c.md"_s, 1, 1)}, {}, false));
    m_rig->browser()->setSelection({u"c.md"_s, u"a.txt"_s, u"gone.txt"_s, u"b.txt"_s});
    // Display order, whatever the set's order; keys that are not shown are left out.
    QCOMPARE(namesOf(m_rig->browser()->selectedItems()),
             (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.md"_s}));
    m_rig->browser()->setSortOrder({BrowserColumn::Name, Qt::DescendingOrder});
    QCOMPARE(namesOf(m_rig->browser()->selectedItems()),
             (QStringList{u"c.md"_s, u"b.txt"_s, u"a.txt"_s}));
    // A filter hides a selected row: only the visible one is acted on; the selection stays.
    m_rig->browser()->setSearchText(u"txt"_s);
    QCOMPARE(namesOf(m_rig->browser()->selectedItems()), (QStringList{u"b.txt"_s, u"a.txt"_s}));
    QCOMPARE(m_rig->browser()->selection().size(), 4);
}

void TstBrowserRows::iconsModeKeepsOnlyWhatTheGridShows()
{
    showListing(S3Replies::objectPage({object(u"a.txt"_s, 1, 1)}, {u"docs/"_s}, false));
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage({object(u"docs/inner.txt"_s, 1, 1)}, {}, false)));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"docs/"_s));
    QTRY_COMPARE(m_rig->browser()->displayedRows().size(), 3);
    // A key below the open folder that its listing lacks has no row.
    m_rig->browser()->setSelection({u"docs/inner.txt"_s, u"a.txt"_s, u"docs/gone.txt"_s});
    QCOMPARE(m_rig->browser()->rowOfKey(u"docs/gone.txt"_s), -1);
    QCOMPARE(m_rig->browser()->selectedItems().size(), 2);

    // The grid cannot show a child: a Delete or Download there must not reach it.
    m_rig->browser()->setViewMode(BrowserViewMode::Icons);
    QCOMPARE(m_rig->browser()->selection(), QSet<QString>{u"a.txt"_s});
    QCOMPARE(namesOf(m_rig->browser()->selectedItems()), QStringList{u"a.txt"_s});
    m_rig->browser()->setSelection({u"docs/inner.txt"_s, u"a.txt"_s});
    QCOMPARE(namesOf(m_rig->browser()->selectedItems()), QStringList{u"a.txt"_s});

    // Keys the grid could show stay: one the filter hides, and all of them while a reload has
    // not brought the rows back.
    m_rig->browser()->setViewMode(BrowserViewMode::List);
    m_rig->browser()->setSelection({u"docs/inner.txt"_s, u"a.txt"_s, u"docs/"_s});
    m_rig->browser()->setSearchText(u"doc"_s);
    m_rig->browser()->setViewMode(BrowserViewMode::Icons);
    QCOMPARE(m_rig->browser()->selection(), (QSet<QString>{u"a.txt"_s, u"docs/"_s}));
    QVERIFY(m_rig->browser()->hasSelectedItems());
    m_rig->browser()->setSearchText(QString());
    m_rig->browser()->setViewMode(BrowserViewMode::List);
    m_rig->server().enqueue(FaultServer::Reply::ok(
        S3Replies::objectPage({object(u"a.txt"_s, 1, 1)}, {u"docs/"_s}, false)));
    m_rig->browser()->load();
    m_rig->browser()->setViewMode(BrowserViewMode::Icons);
    QCOMPARE(m_rig->browser()->selection(), (QSet<QString>{u"a.txt"_s, u"docs/"_s}));
    QVERIFY(!m_rig->browser()->hasSelectedItems());
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QVERIFY(m_rig->browser()->hasSelectedItems());
}

void TstBrowserRows::viewsKeepTheirPlaceWhilePagesAndFoldersArrive()
{
    RowsAdapter adapter(m_rig->browser());
    QAbstractItemModelTester tester(&adapter,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QItemSelectionModel selection(&adapter);

    // The second page sorts between the first page's rows.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
        {object(u"a.txt"_s, 1, 1), object(u"c.txt"_s, 1, 1), object(u"e.txt"_s, 1, 1)}, {u"m/"_s},
        true, u"next"_s)));
    FaultServer::Reply later = FaultServer::Reply::ok(
        S3Replies::objectPage({object(u"b.txt"_s, 1, 1), object(u"d.txt"_s, 1, 1)}, {}, false));
    later.delayMs = 600;
    m_rig->server().enqueue(later);
    m_rig->browser()->open(m_rig->account(), u"bucket"_s);
    QTRY_COMPARE(adapter.rowCount(), 4);

    // The user selects c.txt and scrolls to it while the next page is on its way.
    const QPersistentModelIndex c = adapter.index(2, 0);
    QCOMPARE(c.data().toString(), u"c.txt"_s);
    selection.select(c, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
    QCOMPARE(adapter.rowCount(), 6);
    QVERIFY(c.isValid());
    QCOMPARE(c.row(), 3);
    QCOMPARE(c.data().toString(), u"c.txt"_s);
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(selection.selectedRows().first().data().toString(), u"c.txt"_s);

    // An unfolded folder's children are rows too, nested below it.
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::objectPage({object(u"m/inner.txt"_s, 1, 1)}, {}, false)));
    m_rig->browser()->toggleExpanded(BrowserItem::folder(u"m/"_s));
    QTRY_COMPARE(adapter.rowCount(), 7);
    QCOMPARE(adapter.index(1, 0).data().toString(), u"inner.txt"_s);
    QCOMPARE(adapter.index(1, 1).data().toInt(), 1);
    QCOMPARE(c.row(), 4);
    QCOMPARE(selection.selectedRows().first().data().toString(), u"c.txt"_s);

    // A filter and a new sort move rows; the selected one is followed or dropped with its row.
    m_rig->browser()->setSortOrder({BrowserColumn::Name, Qt::DescendingOrder});
    QCOMPARE(c.data().toString(), u"c.txt"_s);
    m_rig->browser()->setSearchText(u"d"_s);
    QVERIFY(!c.isValid());
    m_rig->browser()->setSearchText(QString());

    // A new listing starts from nothing.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::objectPage({}, {}, false)));
    m_rig->browser()->load();
    QCOMPARE(adapter.rowCount(), 0);
    QTRY_VERIFY(!m_rig->browser()->isLoading());
}

QTEST_GUILESS_MAIN(TstBrowserRows)
#include "tst_browserrows.moc"
