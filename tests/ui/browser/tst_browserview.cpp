/*
 * Drives a shown BrowserView with simulated mouse and key events and checks the outcome in the
 * widgets, in the models behind them and at times in the bucket itself. A typical test calls
 * seed() to fill its own bucket on the moto server, then makeView() to build model and view and
 * wait for the first listing. After a step that loads again it calls waitForListing() before it
 * looks for rows, since their positions come from the current listing. Dialogs, clipboard, URL
 * opening and delays go through test doubles kept as members, so a test answers a question or lets
 * time pass itself.
 */
#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"
#include "ui/browser/browsertoolbar.h"
#include "ui/browser/browserview.h"
#include "ui/browser/iconcelldelegate.h"
#include "ui/browser/iconsgrid.h"
#include "ui/browser/listingadapter.h"
#include "ui/browser/listingarea.h"
#include "ui/browser/listingtable.h"
#include "ui/browser/messagebar.h"
#include "ui/browser/namecelldelegate.h"
#include "ui/browser/pathbar.h"
#include "ui/browser/previewwindow.h"
#include "ui/common/busyindicator.h"
#include "ui/common/placeholderview.h"
#include "ui/common/plaintext.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/s3replies.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;

namespace {

// A separator becomes "|", so one comparison of string lists covers the titles, their order and
// the grouping of a menu.
QStringList titlesOf(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return titles;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A QSet has no fixed order of iteration, so a selection is sorted before it is compared with a
// list.
QStringList sorted(const QSet<QString> &set)
{
    return sorted(QStringList(set.begin(), set.end()));
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function, for a
// data-driven one around each of its rows. A row therefore gets a bucket, a model and a view of
// its own, and nothing a row selects or deletes is seen by the next. A slot whose name ends in
// _data fills the table for the slot of the same name without the ending.
class TstBrowserView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void doubleClickOpensFoldersAndPreviewsFiles();
    void chevronUnfoldsAFolderWithoutOpeningIt();
    void headerClickSorts();
    void filterNarrowsRowsAndNavigationClearsIt();
    void filterComparesWholeLetters_data();
    void filterComparesWholeLetters();
    void contextMenuActsOnTheRowsTheClickConcerns_data();
    void contextMenuActsOnTheRowsTheClickConcerns();
    void menuItemsReachTheModel();
    void iconsGridSelectsOpensAndOffersMenus();
    void dropOfFilesAndAFolderUploadsThem();
    void deleteFromTheMenuAsksThenDeletes();
    void deleteKeysActOnlyWhileTheListingHasFocus();
    void failedListingCoversRowsOtherMessagesUseTheBar();
    void aFailedListingShowsItsWholeErrorAndCountsNothing();
    void toolbarFollowsTheBrowser();
    void selectionCommandsFollowTheShownSelection();
    void clicksAndIconsModeKeepKeysTheFilterHides();
    void pathBarNavigatesAndShowsNamesAsTheyAre();
    void longMessagesAndPathsStayWithinTheView();
    void aMessageTallerThanItsBarScrollsInIt();
    void doubleClickWithSeveralSelectedOpensNothing();
    void columnsKeepTheirMinimumWidths_data();
    void columnsKeepTheirMinimumWidths();
    void nameColumnTakesTheSpareWidth();
    void viewPickerAndChevronExplainThemselves();
    void keysActAsFileManagersAnswerThem_data();
    void keysActAsFileManagersAnswerThem();
    void spaceWhileTypingANameBelongsToTheName();
    void escapeClosesThePreviewAndEmptiesTheFilter();
    void menuMarksTheRowItActsOnUntilItCloses();
    void iconNamesBreakBetweenWordsElseKeepTheExtension_data();
    void iconNamesBreakBetweenWordsElseKeepTheExtension();
    void toolbarStaysPutWhileTheFilterIsUsed();
    void iconsGridScrollsOnlyWhenItsCellsOverflow();
    void filterKeepsTheViewAndEmptyingItShowsTheCurrentRow_data();
    void filterKeepsTheViewAndEmptyingItShowsTheCurrentRow();

private:
    void seed(const QStringList &keys);
    void makeView(const QString &bucket);
    // browser() and table() go through m_model and m_view, which are null until makeView() has
    // run.
    BrowserModel *browser() const { return m_model->browser(); }
    ListingTable *table() const { return m_view->table(); }
    QPoint rowPoint(const QString &key) const;
    QPoint cellPoint(const QString &key) const;
    void clickRows(const QStringList &keys);
    QMenu *openMenu(QWidget *viewport, const QPoint &at);
    QAbstractItemView *listing() const;
    void select(const QStringList &keys);
    QToolButton *buttonOf(QAction *action) const;
    void waitForListing() const;

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<MotoFixture> m_moto;
    QString m_bucket;
    Account m_account;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::shared_ptr<RecordingUrlOpener> m_urls;
    std::shared_ptr<ManualSleeper> m_sleeper;
    std::shared_ptr<RecordingClipboard> m_clipboard;
    // Declared before m_view, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the view goes first, as it does in cleanup().
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<BrowserView> m_view;
};

void TstBrowserView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstBrowserView::init()
{
    m_home->clear();
    // Set anew before each test, because aFailedListingShowsItsWholeErrorAndCountsNothing() points
    // S3 at a server that ends with that test.
    TestAccounts::pointS3At(TestServices::moto());
    m_moto = std::make_unique<MotoFixture>();
    // This only picks a name. The bucket itself is made by seed(), and
    // failedListingCoversRowsOtherMessagesUseTheBar() relies on its being absent until then.
    m_bucket = TestServices::uniqueName(QStringLiteral("view"));
}

void TstBrowserView::cleanup()
{
    // A check that fails returns from the test at once and can leave a menu open. An open popup
    // takes the mouse and key input, so the next test would be talking to it.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The view holds a pointer to the model, so it has to go before the model does.
    m_view.reset();
    m_model.reset();
    m_moto.reset();
}

// The content is chosen so that tests can tell objects apart. A key ending in .bin gets 300 bytes,
// any other key gets its own name as text: a.txt holds the 5 bytes "a.txt". Sorting by size
// therefore has a known result, and a preview or a read-back can be compared with the key.
void TstBrowserView::seed(const QStringList &keys)
{
    m_moto->createBucket(m_bucket);
    for (const QString &key : keys)
        m_moto->putObject(m_bucket, key,
                          key.endsWith(QLatin1String(".bin")) ? QByteArray(300, 'b')
                                                              : key.toUtf8());
}

// Builds everything a test looks at and leaves with the bucket's top level loaded, or its failure
// shown. The window is made active before the bucket is selected, so focus and key events already
// work when the first rows come. The size of 900 by 560 is what later resizes and position checks
// start from.
void TstBrowserView::makeView(const QString &bucket)
{
    m_dialogs = std::make_shared<ScriptedDialogs>();
    m_urls = std::make_shared<RecordingUrlOpener>();
    m_sleeper = std::make_shared<ManualSleeper>();
    const ShellServices services = testShellServices(m_dialogs, m_urls, m_sleeper);
    // The cast is not checked at run time: it holds as long as testShellServices() puts a
    // RecordingClipboard into the services.
    m_clipboard = std::static_pointer_cast<RecordingClipboard>(services.clipboard);
    m_account = TestAccounts::connect(QStringLiteral("Work"));
    m_model = std::make_unique<AppModel>(services);
    m_view = std::make_unique<BrowserView>(m_model.get(), services);
    m_view->resize(900, 560);
    m_view->show();
    m_view->activateWindow();
    // Without an active window no widget gets the keyboard focus, and the tests of keys and of
    // hasFocus() depend on it.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_model->setSelection(BucketSelection{m_account.id, bucket});
    waitForListing();
}

// This works because a navigation sets isLoading() before it returns, which
// toolbarFollowsTheBrowser() shows by reading the loading text straight after navigate(). If
// loading began later, the wait would end at once and the test would look at the old rows.
void TstBrowserView::waitForListing() const
{
    QTRY_VERIFY(!browser()->isLoading());
    // One more pass through the event loop lets events posted at the end of the loading, layout
    // requests among them, run before a test reads positions.
    QCoreApplication::processEvents();
}

// The key must have a row in the table. For a key that is not shown rowOfKey() gives -1, the index
// is invalid and its rectangle empty, so the point would lie on no row of that key.
QPoint TstBrowserView::rowPoint(const QString &key) const
{
    const int row = table()->adapter()->rowOfKey(key);
    const QRect rect = table()->visualRect(table()->adapter()->index(row, 0));
    // On the name, clear of the chevron.
    return QPoint(rect.left() + 60, rect.center().y());
}

// Only of use while the grid is the listing in use: the rectangle comes from the grid's own
// layout. As with rowPoint(), the key has to be listed.
QPoint TstBrowserView::cellPoint(const QString &key) const
{
    IconsGrid *grid = m_view->grid();
    return grid->visualRect(grid->adapter()->index(grid->adapter()->rowOfKey(key), 0)).center();
}

// The first click is plain and replaces what was selected, the following ones hold Ctrl and add to
// it: for a.txt and b.bin the selection goes from a.txt to both. An empty list clicks nothing,
// which data rows without a selection use. The result is not checked here.
void TstBrowserView::clickRows(const QStringList &keys)
{
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString &key : keys) {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, modifiers, rowPoint(key));
        modifiers = Qt::ControlModifier;
    }
}

// Returns null when no menu has come up within the time QTRY_VERIFY allows, so a caller checks the
// result before using it. The view has to open the menu without blocking: an exec() inside the
// click's handler would keep mouseClick() from returning until the menu closed.
QMenu *TstBrowserView::openMenu(QWidget *viewport, const QPoint &at)
{
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QMenu *menu = nullptr;
    // QTRY_VERIFY leaves with a plain return on failure, which does not compile in a function that
    // returns a pointer. The lambda returns nothing, so the macro can stand in it.
    [&] {
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    }();
    return menu;
}

// The table serves both the list and the tree mode; only the icons mode has a widget of its own.
QAbstractItemView *TstBrowserView::listing() const
{
    if (browser()->viewMode() == BrowserViewMode::Icons)
        return m_view->grid();
    return table();
}

// Differs from clickRows() in that it follows the view mode and then checks that the model's
// selection is exactly these keys, so a test that builds on it fails here and not at a later step.
void TstBrowserView::select(const QStringList &keys)
{
    // Clicks on the listing that shows, the first one plain, then with Ctrl.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString &key : keys) {
        const QPoint at =
            browser()->viewMode() == BrowserViewMode::Icons ? cellPoint(key) : rowPoint(key);
        QTest::mouseClick(listing()->viewport(), Qt::LeftButton, modifiers, at);
        modifiers = Qt::ControlModifier;
    }
    QCOMPARE(sorted(browser()->selection()), sorted(keys));
}

// Tests click the real button and do not trigger the action, so a disabled or hidden button counts
// as the user would meet it. The result is null when no button of the toolbar has the action as
// its default.
QToolButton *TstBrowserView::buttonOf(QAction *action) const
{
    const QList<QToolButton *> buttons = m_view->toolbar()->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

void TstBrowserView::doubleClickOpensFoldersAndPreviewsFiles()
{
    seed({u"a.txt"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rowPoint(QStringLiteral("docs/")));
    QCOMPARE(browser()->prefix(), QStringLiteral("docs/"));
    // Opening docs/ puts the place left behind on the back stack; the top level is the empty
    // prefix, hence one empty string.
    QCOMPARE(browser()->backStack(), QStringList{QString()});
    waitForListing();

    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       rowPoint(QStringLiteral("docs/readme.md")));
    // The view makes its preview window when one is first needed, so the pointer is tested before
    // the window is asked whether it shows.
    QTRY_VERIFY(m_view->previewWindow() && m_view->previewWindow()->isVisible());
    PreviewWindow *preview = m_view->previewWindow();
    QCOMPARE(preview->windowTitle(), QStringLiteral("readme.md"));
    QCOMPARE(preview->kind(), PreviewWindow::Kind::Text);
    // The text is the key because seed() stored it as the object's content.
    QCOMPARE(preview->findChild<QPlainTextEdit *>()->toPlainText(),
             QStringLiteral("docs/readme.md"));
    // Closing the window ends the preview in the model.
    preview->close();
    QCOMPARE(browser()->quickLookUrl(), std::nullopt);

    // A preview open when the browser goes (another account's bucket, say) does not return.
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       rowPoint(QStringLiteral("docs/readme.md")));
    QTRY_VERIFY(m_view->previewWindow()->isVisible());
    // Only the view goes; m_model stays, so browser() can still be asked whether the preview ended
    // with it.
    m_view.reset();
    QCOMPARE(browser()->quickLookUrl(), std::nullopt);
}

void TstBrowserView::chevronUnfoldsAFolderWithoutOpeningIt()
{
    seed({u"a.txt"_s, u"docs/readme.md"_s, u"docs/sub/x.txt"_s});
    makeView(m_bucket);
    const int row = table()->adapter()->rowOfKey(QStringLiteral("docs/"));
    // Stays valid for the second click as well: the folder is ahead of a.txt in the listing and
    // its children appear below it, so unfolding does not move its row.
    const QRect cell = table()->visualRect(table()->adapter()->index(row, 0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      NameCellDelegate::chevronRect(cell, 0).center());
    QTRY_VERIFY(browser()->expandedFolders().contains(QStringLiteral("docs/")));
    // The children come from a listing of their own, so their rows appear some time after the
    // folder counts as expanded.
    QTRY_VERIFY(table()->adapter()->rowOfKey(QStringLiteral("docs/readme.md")) >= 0);
    // Unfolding is not opening: the browser stays at the top level, nothing gets selected by the
    // click, and the list mode does not turn into the tree mode.
    QCOMPARE(browser()->prefix(), QString());
    QVERIFY(browser()->selection().isEmpty());
    QCOMPARE(browser()->viewMode(), BrowserViewMode::List);
    const int child = table()->adapter()->rowOfKey(QStringLiteral("docs/sub/"));
    // Depth counts from 0 at the level shown, so a direct child of docs/ has 1.
    QCOMPARE(table()->adapter()->index(child, 0).data(ListingAdapter::DepthRole).toInt(), 1);

    // A second click folds it again.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      NameCellDelegate::chevronRect(cell, 0).center());
    // A row of -1 is the adapter's answer for a key that has no row, which here means the children
    // are folded away again.
    QTRY_COMPARE(table()->adapter()->rowOfKey(QStringLiteral("docs/readme.md")), -1);
    QCOMPARE(browser()->prefix(), QString());
}

void TstBrowserView::headerClickSorts()
{
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    QHeaderView *header = table()->header();
    // 20 pixels into the section keeps the click off the border between two columns, where a press
    // would start a resize instead of a sort.
    const QPoint size(header->sectionViewportPosition(ListingAdapter::SizeColumn) + 20,
                      header->height() / 2);
    const auto keys = [this] {
        QStringList keys;
        for (int row = 0; row < table()->adapter()->rowCount(); ++row)
            keys.append(table()->adapter()->keyAt(row));
        return keys;
    };
    // The first click on a column sorts it upwards, the second turns it round. By size a.txt with
    // 5 bytes comes before b.bin with 300, then after it; docs/ stays first both times, since
    // folders are kept ahead of the files in either direction.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size);
    QCOMPARE(browser()->sortOrder(), (BrowserSortOrder{BrowserColumn::Size, Qt::AscendingOrder}));
    QCOMPARE(keys(), (QStringList{u"docs/"_s, u"a.txt"_s, u"b.bin"_s}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size);
    QCOMPARE(browser()->sortOrder(), (BrowserSortOrder{BrowserColumn::Size, Qt::DescendingOrder}));
    QCOMPARE(keys(), (QStringList{u"docs/"_s, u"b.bin"_s, u"a.txt"_s}));
    QCOMPARE(header->sortIndicatorSection(), int(ListingAdapter::SizeColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TstBrowserView::filterNarrowsRowsAndNavigationClearsIt()
{
    seed({u"alpha.txt"_s, u"beta.txt"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    // Typed in capitals on purpose: the filter ignores case, so ALP leaves alpha.txt, while
    // beta.txt and docs/ hold no such run of letters.
    QTest::keyClicks(filter, QStringLiteral("ALP"));
    QCOMPARE(browser()->searchText(), QStringLiteral("ALP"));
    QCOMPARE(table()->adapter()->rowCount(), 1);
    QCOMPARE(table()->adapter()->keyAt(0), QStringLiteral("alpha.txt"));
    // The subtitle counts the level, not the filter.
    QCOMPARE(m_view->toolbar()->subtitleLabel()->text(), QStringLiteral("1 folder, 2 files"));

    // Adds to what is there, so the field now reads ALPzzz and matches nothing; the placeholder
    // quotes the whole text as typed.
    QTest::keyClicks(filter, QStringLiteral("zzz"));
    QVERIFY(m_view->listingArea()->status());
    QCOMPARE(static_cast<PlaceholderView *>(m_view->listingArea()->status())->description(),
             QStringLiteral("No items match \u201CALPzzz\u201D."));

    filter->clear();
    QCOMPARE(browser()->searchText(), QString());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rowPoint(QStringLiteral("docs/")));
    QCOMPARE(browser()->prefix(), QStringLiteral("docs/"));
    waitForListing();
    // Sent straight to the field. Of the one row in docs/ the filter matches readme.md, so the
    // text is in use when Back is pressed.
    QTest::keyClicks(filter, QStringLiteral("read"));
    QCOMPARE(table()->adapter()->rowCount(), 1);
    // Back keeps the filter; opening a folder empties it.
    QTest::mouseClick(buttonOf(m_view->toolbar()->backAction()), Qt::LeftButton);
    QCOMPARE(browser()->prefix(), QString());
    QCOMPARE(filter->text(), QStringLiteral("read"));
    waitForListing();
    QTest::mouseClick(filter, Qt::LeftButton);
    // The kept text "read" hides docs/ at the top level, so it has to go before that row can be
    // double-clicked again.
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Backspace);
    QCOMPARE(browser()->searchText(), QString());
    // One letter that docs/ contains: its row stays in view to be double-clicked, and there is a
    // filter for the navigation to empty.
    QTest::keyClicks(filter, QStringLiteral("d"));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rowPoint(QStringLiteral("docs/")));
    QCOMPARE(filter->text(), QString());
    waitForListing();
}

// Each row types a text and lists the keys that should be left. An accented letter can be stored
// as one code point or as a plain letter with a combining accent after it, and both forms have to
// be found by either way of typing them, while a plain letter must not match an accented one.
void TstBrowserView::filterComparesWholeLetters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // Stored: "café" composed and decomposed, "Straße", "cafeteria", "résumé".
    const QString composed = u"caf\u00E9.txt"_s;
    // As code points this name begins with the plain letters c, a, f, e and the accent follows as
    // a fifth. A search for the bare substring "cafe" would find it, so the first row expects
    // cafeteria.txt alone.
    const QString decomposed = u"cafe\u0301 menu.txt"_s;
    QTest::newRow("a plain letter is not an accented one")
        << u"cafe"_s << QStringList{u"cafeteria.txt"_s};
    QTest::newRow("an accented letter alone")
        << u"\u00E9"_s << QStringList{composed, decomposed, u"r\u00E9sum\u00E9.pdf"_s};
    QTest::newRow("composed finds both forms")
        << u"CAF\u00C9"_s << QStringList{composed, decomposed};
    QTest::newRow("decomposed finds both forms")
        << u"cafe\u0301"_s << QStringList{composed, decomposed};
    // Case folding turns the sharp s into "ss", so Straße folds to "strasse" and so does STRASSE.
    QTest::newRow("ss finds sharp s") << u"STRASSE"_s << QStringList{u"Stra\u00DFe.md"_s};
    QTest::newRow("accents all through")
        << u"r\u00E9sum\u00E9"_s << QStringList{u"r\u00E9sum\u00E9.pdf"_s};
    QTest::newRow("plain letters are not the accented word") << u"resume"_s << QStringList{};
}

void TstBrowserView::filterComparesWholeLetters()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    seed({u"caf\u00E9.txt"_s, u"cafe\u0301 menu.txt"_s, u"Stra\u00DFe.md"_s, u"cafeteria.txt"_s,
          u"r\u00E9sum\u00E9.pdf"_s});
    makeView(m_bucket);
    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    // keyClicks takes ASCII only; a key with its text types any letter.
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, filter, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // QCOMPARE compares QStrings code unit by code unit, so this also shows that the field passes
    // the text on unchanged: a decomposed accent arrives as two code units and is not joined into
    // one.
    QCOMPARE(browser()->searchText(), typed);
    QStringList keys;
    for (int row = 0; row < table()->adapter()->rowCount(); ++row)
        keys.append(table()->adapter()->keyAt(row));
    // Only which rows are left matters here, so both lists are sorted before they are compared.
    QCOMPARE(sorted(keys), sorted(shown));
}

// An empty "clicked" stands for the background below the rows, and an empty "deleteTitle" ends the
// test before it tries Delete. The expected menus include the separators as "|", in the form
// titlesOf() gives.
void TstBrowserView::contextMenuActsOnTheRowsTheClickConcerns_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("deleteTitle");

    QTest::newRow("one file") << QStringList() << QStringLiteral("a.txt")
                              << QStringList{u"Quick Look"_s,
                                             u"Get Info"_s,
                                             u"|"_s,
                                             u"Download"_s,
                                             u"Copy Pre-signed URL (1 hour)"_s,
                                             u"Rename\u2026"_s,
                                             u"|"_s,
                                             u"Delete"_s}
                              << QStringLiteral("Delete \u201Ca.txt\u201D?");
    QTest::newRow("one folder") << QStringList() << QStringLiteral("docs/")
                                << QStringList{u"Open"_s, u"Get Info"_s, u"Add to Favorites"_s,
                                               u"|"_s,    u"Download"_s, u"Rename\u2026"_s,
                                               u"|"_s,    u"Delete"_s}
                                << QStringLiteral("Delete \u201Cdocs\u201D?");
    // The row clicked belongs to a selection of two, so the menu concerns both: entries that need
    // a single item, such as Rename and Get Info, are absent and the question counts the items.
    QTest::newRow("one of two selected")
        << QStringList{u"a.txt"_s, u"b.bin"_s} << QStringLiteral("b.bin")
        << QStringList{u"Download"_s, u"|"_s, u"Delete"_s} << QStringLiteral("Delete 2 items?");
    // The row clicked is outside the selection, so the menu and the question are about docs/
    // alone, although two files stay selected.
    QTest::newRow("unselected row beside a selection")
        << QStringList{u"a.txt"_s, u"b.bin"_s} << QStringLiteral("docs/")
        << QStringList{u"Open"_s, u"Get Info"_s, u"Add to Favorites"_s,
                       u"|"_s,    u"Download"_s, u"Rename\u2026"_s,
                       u"|"_s,    u"Delete"_s}
        << QStringLiteral("Delete \u201Cdocs\u201D?");
    QTest::newRow("background") << QStringList{u"a.txt"_s} << QString()
                                << QStringList{u"New Folder"_s, u"Upload Files\u2026"_s, u"|"_s,
                                               u"Refresh"_s}
                                << QString();
}

void TstBrowserView::contextMenuActsOnTheRowsTheClickConcerns()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, clicked);
    QFETCH(QStringList, menu);
    QFETCH(QString, deleteTitle);
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    clickRows(selected);
    QCOMPARE(sorted(browser()->selection()), sorted(selected));

    // 10 pixels above the lower edge of the table: the three rows end well above it, so the point
    // is on the background.
    const QPoint at =
        clicked.isEmpty() ? QPoint(100, table()->viewport()->height() - 10) : rowPoint(clicked);
    QMenu *shown = openMenu(table()->viewport(), at);
    QVERIFY(shown);
    QCOMPARE(titlesOf(shown), menu);
    for (const QAction *action : shown->actions())
        QVERIFY(action->isEnabled());
    // Opening the menu leaves the selection alone.
    QCOMPARE(sorted(browser()->selection()), sorted(selected));
    if (deleteTitle.isEmpty())
        return;
    // Delete is the last entry of each menu whose row has a title to check, so it can be taken by
    // position.
    shown->actions().constLast()->trigger();
    // Triggering the action from code does not close the menu as a click on the entry would, and
    // an open popup would take the events that follow.
    shown->close();
    QVERIFY(m_dialogs->confirmationOpen());
    QCOMPARE(m_dialogs->shown().constLast().text, deleteTitle);
    QCOMPARE(m_dialogs->shown().constLast().informativeText,
             QStringLiteral("Deleted objects cannot be recovered."));
    QCOMPARE(m_dialogs->shown().constLast().destructiveButton, QStringLiteral("Delete"));
    // Refusing must leave the listing whole: a.txt, b.bin and docs/ make the 3 items.
    m_dialogs->answer(false);
    QCOMPARE(browser()->items().size(), 3);
}

void TstBrowserView::menuItemsReachTheModel()
{
    seed({u"a.txt"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    // Opens the menu of a key, or of the background for an empty key, and triggers the entry with
    // the title. The entry is looked up by its text, so a new entry in the menu does not break the
    // steps below; a title that is missing fails with its name.
    const auto choose = [this](const QString &key, const QString &title) {
        QMenu *menu = openMenu(table()->viewport(),
                               key.isEmpty() ? QPoint(100, table()->viewport()->height() - 10)
                                             : rowPoint(key));
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        const auto action = std::find_if(actions.begin(), actions.end(),
                                         [&](QAction *a) { return a->text() == title; });
        QVERIFY2(action != actions.end(), qPrintable(title));
        (*action)->trigger();
        menu->close();
    };

    choose(u"docs/"_s, u"Add to Favorites"_s);
    QVERIFY(m_model->favorites()->favorite(m_account.id, m_bucket, u"docs/"_s));
    QMenu *menu = openMenu(table()->viewport(), rowPoint(u"docs/"_s));
    // Position 2 follows Open and Get Info. The favorite added above has turned the entry's text
    // round, which is why it is checked by place and not by its old title.
    QCOMPARE(menu->actions().at(2)->text(), u"Remove from Favorites"_s);
    menu->close();

    choose(u"a.txt"_s, u"Copy Pre-signed URL (1 hour)"_s);
    QCOMPARE(m_clipboard->copied.size(), 1);
    const QUrl link(m_clipboard->copied.constFirst());
    QVERIFY(link.path().endsWith(u"/a.txt"_s));
    // 3600 seconds are the hour the menu entry promises.
    QVERIFY(link.query().contains(u"X-Amz-Expires=3600"_s));

    choose(u"a.txt"_s, u"Get Info"_s);
    // The id joins the kind of sheet and the key, so it shows both that the right sheet is asked
    // for and that it concerns the row clicked. The sheets are not closed between the steps: the
    // next request takes the place of the last.
    QCOMPARE(m_model->sheet()->id(), u"info-a.txt"_s);
    choose(u"docs/"_s, u"Rename\u2026"_s);
    QCOMPARE(m_model->sheet()->id(), u"rename-docs/"_s);
    choose(QString(), u"New Folder"_s);
    QCOMPARE(m_model->sheet()->id(), u"newFolder"_s);

    // Comes last because it leaves the top level, where the rows used above are.
    choose(u"docs/"_s, u"Open"_s);
    QCOMPARE(browser()->prefix(), u"docs/"_s);
    waitForListing();
}

void TstBrowserView::iconsGridSelectsOpensAndOffersMenus()
{
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    QCOMPARE(browser()->viewMode(), BrowserViewMode::Icons);
    IconsGrid *grid = m_view->grid();
    QVERIFY(grid->isVisible());
    QVERIFY(!table()->isVisible());
    // The cells stretch to fill the width of the grid, so their size is checked against the limits
    // and not against one number.
    QVERIFY(grid->cellDelegate()->cellWidth() >= IconsGrid::kMinimumCell);
    QVERIFY(grid->cellDelegate()->cellWidth() <= IconsGrid::kMaximumCell);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(QStringLiteral("a.txt")));
    QCOMPARE(sorted(browser()->selection()), QStringList{u"a.txt"_s});
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellPoint(QStringLiteral("b.bin")));
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"b.bin"_s}));
    // The same Ctrl+click as before on a cell that is now selected takes it out again and leaves
    // a.txt.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cellPoint(QStringLiteral("b.bin")));
    QCOMPARE(sorted(browser()->selection()), QStringList{u"a.txt"_s});
    // Between the cells nothing happens: no deselection, no menu.
    const QPoint empty(grid->viewport()->width() / 2, grid->viewport()->height() - 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, empty);
    QCOMPARE(sorted(browser()->selection()), QStringList{u"a.txt"_s});
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, empty);
    QVERIFY(!QApplication::activePopupWidget());

    QMenu *menu = openMenu(grid->viewport(), cellPoint(QStringLiteral("docs/")));
    QVERIFY(menu);
    QCOMPARE(titlesOf(menu).first(), QStringLiteral("Open"));
    // The menu was opened on docs/, which is not selected; as in the table, a right click does not
    // change the selection.
    QCOMPARE(sorted(browser()->selection()), QStringList{u"a.txt"_s});
    menu->close();

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(QStringLiteral("docs/")));
    QCOMPARE(browser()->prefix(), QStringLiteral("docs/"));
    waitForListing();
}

// Follows a drop from the drag entering the area to the objects in the bucket. The events are made
// by hand and sent to the area, as no real drag runs. The temporary folder has to outlive the
// uploads, which read from it after the drop has returned; it lives to the end of the test.
void TstBrowserView::dropOfFilesAndAFolderUploadsThem()
{
    seed({u"old.txt"_s});
    makeView(m_bucket);
    QTemporaryDir local;
    TestFiles::write(local.filePath(QStringLiteral("one.txt")), "1");
    TestFiles::write(local.filePath(QStringLiteral("two.txt")), "22");
    QVERIFY(QDir(local.path()).mkpath(QStringLiteral("album")));
    TestFiles::write(local.filePath(QStringLiteral("album/three.txt")), "333");

    ListingArea *area = m_view->listingArea();
    const QPoint at = area->rect().center();
    // Text and web links are refused.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/x.txt"))});
    QDragEnterEvent webEnter(at, Qt::CopyAction, &web, Qt::LeftButton, {});
    QApplication::sendEvent(area, &webEnter);
    QVERIFY(!webEnter.isAccepted());
    QVERIFY(!area->isDropTargeted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(local.filePath(QStringLiteral("one.txt"))),
                   QUrl::fromLocalFile(local.filePath(QStringLiteral("two.txt"))),
                   QUrl::fromLocalFile(local.filePath(QStringLiteral("album")))});
    // A widget accepts a drag when it enters, so this event is sent before the drop, and
    // isDropTargeted() has to go on with it and off again with the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(area, &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(area->isDropTargeted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(area, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(!area->isDropTargeted());
    // The upload starts once the drop has returned.
    QVERIFY(m_model->transfers()->transfers().isEmpty());

    // The folder counts by the files in it: one.txt, two.txt and album/three.txt make three
    // transfers, and there is none for album itself.
    QTRY_COMPARE(m_model->transfers()->transfers().size(), 3);
    QTRY_VERIFY(m_model->transfers()->activeTransfers().isEmpty());
    for (const auto &transfer : m_model->transfers()->transfers())
        QCOMPARE(transfer->state(), TransferState::completed());
    // After uploads the model waits kRefreshDelay before it lists again, and that wait passes only
    // when the test advances the sleeper. The test first makes sure something is sleeping: time
    // advanced before the wait began would not end it.
    QTRY_VERIFY(m_sleeper->sleeping() > 0);
    m_sleeper->advance(BrowserModel::kRefreshDelay);
    waitForListing();
    QTRY_VERIFY(table()->adapter()->rowOfKey(QStringLiteral("one.txt")) >= 0);
    QVERIFY(table()->adapter()->rowOfKey(QStringLiteral("two.txt")) >= 0);
    QVERIFY(table()->adapter()->rowOfKey(QStringLiteral("album/")) >= 0);
    // Read back through the fixture and not through the browser. The key keeps the folder's name,
    // so what was dropped as a folder arrives as one.
    QCOMPARE(m_moto->getObject(m_bucket, QStringLiteral("album/three.txt")), QByteArray("333"));
}

void TstBrowserView::deleteFromTheMenuAsksThenDeletes()
{
    seed({u"a.txt"_s, u"keep.txt"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    QMenu *menu = openMenu(table()->viewport(), rowPoint(QStringLiteral("docs/")));
    QVERIFY(menu);
    menu->actions().constLast()->trigger();
    menu->close();
    QVERIFY(m_dialogs->confirmationOpen());
    QCOMPARE(m_dialogs->shown().constLast().text, QStringLiteral("Delete \u201Cdocs\u201D?"));
    // Nothing is deleted before the answer.
    QCOMPARE(m_moto->getObject(m_bucket, QStringLiteral("docs/readme.md")),
             QByteArray("docs/readme.md"));
    m_dialogs->answer(true);
    // Deleting a folder means deleting what lies under its prefix; with docs/readme.md gone the
    // server lists no docs/ any more, and 2 of the 3 items are left.
    QTRY_COMPARE(table()->adapter()->rowOfKey(QStringLiteral("docs/")), -1);
    waitForListing();
    QCOMPARE(browser()->items().size(), 2);
    QVERIFY(table()->adapter()->rowOfKey(QStringLiteral("keep.txt")) >= 0);
}

void TstBrowserView::deleteKeysActOnlyWhileTheListingHasFocus()
{
    seed({u"a.txt"_s, u"b.bin"_s});
    makeView(m_bucket);
    clickRows({u"a.txt"_s, u"b.bin"_s});
    // The clicks on the rows have given the table the focus, which the keys below depend on.
    QVERIFY(table()->hasFocus());
    QTest::keyClick(table(), Qt::Key_Delete);
    QVERIFY(m_dialogs->confirmationOpen());
    QCOMPARE(m_dialogs->shown().constLast().text, QStringLiteral("Delete 2 items?"));
    m_dialogs->answer(false);
    // Backspace asks just as Delete does, so there are two questions after the two keys.
    QTest::keyClick(table(), Qt::Key_Backspace);
    QVERIFY(m_dialogs->confirmationOpen());
    m_dialogs->answer(false);
    QCOMPARE(m_dialogs->shown().size(), 2);

    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    // In the field the same keys edit text: "ab" loses the b to Backspace, Left puts the cursor
    // before the a, and Delete removes it. An empty field shows that both keys reached it, and a
    // count still at 2 that neither asked to delete objects.
    QTest::keyClicks(filter, QStringLiteral("ab"));
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::keyClick(filter, Qt::Key_Left);
    QTest::keyClick(filter, Qt::Key_Delete);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(m_dialogs->shown().size(), 2);
    QCOMPARE(browser()->items().size(), 2);
}

void TstBrowserView::failedListingCoversRowsOtherMessagesUseTheBar()
{
    // The bucket does not exist yet: the top-level listing fails.
    makeView(m_bucket);
    auto *status = qobject_cast<PlaceholderView *>(m_view->listingArea()->status());
    QVERIFY(status);
    QCOMPARE(status->title(), QStringLiteral("Could Not Load"));
    QVERIFY(!status->description().isEmpty());
    QVERIFY(status->isVisible());
    QVERIFY(!m_view->messageBar()->isVisible());

    m_moto->createBucket(m_bucket);
    // The button of the failure placeholder loads again. The bucket exists by now but holds
    // nothing, so the same place goes on to show an empty folder.
    QTest::mouseClick(status->button(), Qt::LeftButton);
    waitForListing();
    // Asked for again after the reload, since the area may have put another widget in place of the
    // one that showed the failure.
    status = qobject_cast<PlaceholderView *>(m_view->listingArea()->status());
    QVERIFY(status);
    QCOMPARE(status->title(), QStringLiteral("Empty Folder"));
    QCOMPARE(status->description(), QStringLiteral("Drag files here to upload them."));
    // It lets the background menu and drops through to the listing.
    QVERIFY(status->testAttribute(Qt::WA_TransparentForMouseEvents));

    m_moto->putObject(m_bucket, QStringLiteral("a.txt"), "a");
    m_moto->putObject(m_bucket, QStringLiteral("gone.txt"), "g");
    QTest::mouseClick(buttonOf(m_view->toolbar()->refreshAction()), Qt::LeftButton);
    waitForListing();
    QTRY_COMPARE(table()->adapter()->rowCount(), 2);
    QCOMPARE(m_view->listingArea()->status(), nullptr);

    // A failure that leaves the rows usable: the preview of an object deleted meanwhile.
    m_moto->client()->deleteObject(m_bucket, QStringLiteral("gone.txt"));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       rowPoint(QStringLiteral("gone.txt")));
    QTRY_VERIFY(m_view->messageBar()->isVisible());
    QVERIFY(!m_view->messageBar()->text().isEmpty());
    QCOMPARE(m_view->listingArea()->status(), nullptr);
    // The bar must not block the listing: a row can still be selected while the message shows.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rowPoint(QStringLiteral("a.txt")));
    QCOMPARE(sorted(browser()->selection()), QStringList{u"a.txt"_s});
    QTest::mouseClick(m_view->messageBar()->closeButton(), Qt::LeftButton);
    QVERIFY(!m_view->messageBar()->isVisible());
    // Closing the bar clears the error in the model too, not just its display.
    QCOMPARE(browser()->errorMessage(), std::nullopt);
}

void TstBrowserView::aFailedListingShowsItsWholeErrorAndCountsNothing()
{
    // A long refusal with a key in it that has no space to break at.
    QString message = u"The request was refused. "_s;
    // Eight sentences make the text taller than the space there is, and the run of 120 letters is
    // wider than a line, so height and width are both put to the test.
    for (int sentence = 0; sentence < 8; ++sentence)
        message += u"The policy attached to this token does not allow listing this prefix. "_s;
    message += u"exports/"_s + QString(120, u'x') + u"/final.csv is the last key tried."_s;
    FaultServer server;
    // The fallback answers the requests for which nothing else was set up, so the listing is
    // refused with this message. S3 is pointed at the server before makeView(), which connects the
    // account and loads the first listing.
    server.setFallback(
        FaultServer::Reply::status(403, S3Replies::error(u"AccessDenied"_s, message)));
    TestAccounts::pointS3At(server.url());
    makeView(m_bucket);
    // Lower than the 560 of makeView(), so that the message cannot fit and has to scroll.
    m_view->resize(900, 320);

    auto *status = qobject_cast<PlaceholderView *>(m_view->listingArea()->status());
    QVERIFY(status);
    QCOMPARE(status->title(), QStringLiteral("Could Not Load"));
    const QString shown = browser()->listingError().value_or(QString());
    QVERIFY(shown.contains(message));
    auto *text = status->findChild<QTextEdit *>();
    QVERIFY(text);
    QCOMPARE(text->toPlainText(), shown);
    // Taller than the space: it scrolls to its last line, and no line is wider than its box.
    QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
    // What the viewport shows plus how far it can scroll has to reach the end of the document: a
    // text 400 high in a viewport of 150 needs a maximum of at least 250, or its last line could
    // not be seen.
    QVERIFY(text->viewport()->height() + text->verticalScrollBar()->maximum() >=
            qFloor(text->document()->size().height()));
    // The ideal width is that of the widest laid-out line, so the long run of letters has to be
    // broken inside the word to pass.
    QVERIFY(text->document()->idealWidth() <= text->viewport()->width());
    QVERIFY(status->rect().contains(status->button()->geometry()));
    // Selected and copied with the keys.
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);

    // The header counts no files of the listing that failed.
    QCOMPARE(m_view->toolbar()->subtitleLabel()->text(), QString());
}

void TstBrowserView::toolbarFollowsTheBrowser()
{
    seed({u"docs/a.txt"_s, u"docs/b.txt"_s, u"pics/p.png"_s, u"x.txt"_s});
    makeView(m_bucket);
    BrowserToolbar *bar = m_view->toolbar();
    QCOMPARE(bar->titleLabel()->text(), m_bucket);
    QCOMPARE(bar->subtitleLabel()->text(), QStringLiteral("2 folders, 1 file"));
    // A bucket just opened has no history and no selection, so the two arrows and both commands
    // start out disabled.
    QVERIFY(!bar->backAction()->isEnabled());
    QVERIFY(!bar->forwardAction()->isEnabled());
    QVERIFY(!bar->downloadAction()->isEnabled());
    QVERIFY(!bar->deleteAction()->isEnabled());
    clickRows({u"x.txt"_s});
    QVERIFY(bar->downloadAction()->isEnabled());
    QVERIFY(bar->deleteAction()->isEnabled());

    // Goes through the model and not through a click: the toolbar has to follow changes it did not
    // start, and does so before navigate() returns.
    browser()->navigate(QStringLiteral("docs/"));
    QCOMPARE(bar->subtitleLabel()->text(), QStringLiteral("Loading\u2026"));
    // The first listing of a folder shows a spinner, nothing else.
    QVERIFY(qobject_cast<BusyIndicator *>(m_view->listingArea()->status()));
    waitForListing();
    QCOMPARE(bar->subtitleLabel()->text(), QStringLiteral("2 files"));
    QVERIFY(bar->backAction()->isEnabled());
    QTest::mouseClick(buttonOf(bar->backAction()), Qt::LeftButton);
    // Going back makes docs/ the place to go forward to, without waiting for the listing to load.
    QVERIFY(bar->forwardAction()->isEnabled());
    waitForListing();

    QTest::mouseClick(buttonOf(bar->treeAction()), Qt::LeftButton);
    QCOMPARE(browser()->viewMode(), BrowserViewMode::Tree);
    QVERIFY(bar->treeAction()->isChecked());
    QVERIFY(!bar->listAction()->isChecked());
    QTRY_VERIFY(!browser()->isExpandingAll());
    QTRY_VERIFY(table()->adapter()->rowOfKey(QStringLiteral("docs/a.txt")) >= 0);
    // The tree shows the files inside docs/ and pics/ as rows as well, yet the subtitle keeps to
    // the top level: docs/, pics/ and x.txt.
    QCOMPARE(bar->subtitleLabel()->text(), QStringLiteral("2 folders, 1 file"));
}

void TstBrowserView::selectionCommandsFollowTheShownSelection()
{
    seed({u"a.txt"_s, u"b.txt"_s, u"c.md"_s});
    makeView(m_bucket);
    BrowserToolbar *bar = m_view->toolbar();
    clickRows({u"a.txt"_s});
    QVERIFY(bar->downloadAction()->isEnabled());

    // The filter hides the selected row: the commands have nothing to act on.
    QLineEdit *filter = bar->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    // "md" leaves c.md alone. The key a.txt stays in the model's selection, so the commands have
    // to go by the selected keys that have a row, not by the selection itself.
    QTest::keyClicks(filter, QStringLiteral("md"));
    QCOMPARE(browser()->selection(), QSet<QString>{u"a.txt"_s});
    QVERIFY(!bar->downloadAction()->isEnabled());
    QVERIFY(!bar->deleteAction()->isEnabled());
    // Empties the field again, which brings the row back and with it the use of the commands;
    // nothing had to be selected anew.
    QTest::keyClick(filter, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(filter, Qt::Key_Backspace);
    QVERIFY(bar->downloadAction()->isEnabled());
    QVERIFY(bar->deleteAction()->isEnabled());

    // A rename takes the selected key away.
    const BrowserItem renamed =
        table()->adapter()->itemAt(table()->adapter()->rowOfKey(u"a.txt"_s));
    browser()->rename(renamed, u"z.txt"_s);
    QTRY_VERIFY(browser()->items().size() == 3 && !browser()->isLoading());
    // The number of items is 3 before the rename as well as after it, so the check above could
    // pass on the old listing. A row for z.txt shows that the new one has come.
    QTRY_VERIFY(table()->adapter()->rowOfKey(u"z.txt"_s) >= 0);
    // The selection still names the old key, which has no row any more, so the commands must be
    // disabled as they are for a filtered row.
    QCOMPARE(browser()->selection(), QSet<QString>{u"a.txt"_s});
    QVERIFY(!bar->downloadAction()->isEnabled());
    QVERIFY(!bar->deleteAction()->isEnabled());
    // A disabled button swallows the click, so no question may have been asked at all.
    QTest::mouseClick(buttonOf(bar->deleteAction()), Qt::LeftButton);
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TstBrowserView::clicksAndIconsModeKeepKeysTheFilterHides()
{
    seed({u"a.txt"_s, u"b.txt"_s, u"c.bin"_s, u"docs/in.txt"_s});
    makeView(m_bucket);
    clickRows({u"a.txt"_s, u"b.txt"_s});
    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    // The letter b is in b.txt and in c.bin, which leaves two rows and hides a.txt and docs/.
    QTest::keyClicks(filter, QStringLiteral("b"));
    QCOMPARE(table()->adapter()->rowCount(), 2);

    // A Ctrl+click changes only its row; a.txt, hidden, stays selected.
    clickRows({u"b.txt"_s, u"c.bin"_s});
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"b.txt"_s, u"c.bin"_s}));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowPoint(u"b.txt"_s));
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"c.bin"_s}));

    // The grid could show a.txt: switching to it keeps the key.
    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"c.bin"_s}));
    IconsGrid *grid = m_view->grid();
    // The model holds two keys, but the grid can mark only the one it shows, c.bin.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 1);
    // Removes the one letter typed, so a.txt has a cell again and the grid must mark it without a
    // click.
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTRY_COMPARE(grid->selectionModel()->selectedRows().size(), 2);

    // So does switching while a reload has emptied the grid.
    QTest::mouseClick(buttonOf(m_view->toolbar()->listAction()), Qt::LeftButton);
    QTest::mouseClick(buttonOf(m_view->toolbar()->refreshAction()), Qt::LeftButton);
    // Makes sure the switch below really happens during the reload, while there are no rows that
    // could carry the selection.
    QVERIFY(browser()->isLoading());
    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"c.bin"_s}));
    waitForListing();
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);

    // The tree unfolds while the grid holds its selection.
    QTest::mouseClick(buttonOf(m_view->toolbar()->treeAction()), Qt::LeftButton);
    QTRY_VERIFY(!browser()->isExpandingAll());
    QTRY_VERIFY(table()->adapter()->rowOfKey(u"docs/in.txt"_s) >= 0);
    // The grid is hidden now and the tree's new rows arrive in the table. Neither view may drop
    // keys from the shared selection while the other changes, so both still mark two.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(table()->selectionModel()->selectedRows().size(), 2);
}

void TstBrowserView::pathBarNavigatesAndShowsNamesAsTheyAre()
{
    seed({u"R&D/plans/q1.txt"_s});
    makeView(m_bucket);
    browser()->navigate(QStringLiteral("R&D/plans/"));
    waitForListing();
    PathBar *bar = m_view->pathBar();
    // One crumb for the bucket and one for each folder in the prefix: R&D and plans.
    QCOMPARE(bar->crumbs().size(), 3);
    QCOMPARE(bar->crumbs().at(0)->text(), m_bucket);
    // "&" is shown, not taken as a mnemonic.
    QCOMPARE(bar->crumbs().at(1)->text(), QStringLiteral("R&&D"));
    QCOMPARE(bar->crumbs().at(2)->text(), QStringLiteral("plans"));

    // The shown folder's crumb reloads it and goes onto the history.
    QTest::mouseClick(bar->crumbs().at(2), Qt::LeftButton);
    QCOMPARE(browser()->prefix(), QStringLiteral("R&D/plans/"));
    // The folder shown is put on the back stack even though the prefix does not change, so Back
    // returns to the same folder.
    QCOMPARE(browser()->backStack().constLast(), QStringLiteral("R&D/plans/"));
    waitForListing();
    QTest::mouseClick(bar->crumbs().at(1), Qt::LeftButton);
    QCOMPARE(browser()->prefix(), QStringLiteral("R&D/"));
    waitForListing();
    QCOMPARE(bar->crumbs().size(), 2);

    // Too narrow for every crumb: the middle ones fold into a menu.
    const QString deep = QStringLiteral("R&D/plans/a-folder-with-a-rather-long-name/"
                                        "another-folder-with-a-rather-long-name/"
                                        "yet-another-folder-with-a-long-name/");
    browser()->navigate(deep);
    waitForListing();
    // Five folders and the bucket. No object lies under this prefix, but the bar goes by the
    // prefix and not by what the listing finds.
    QCOMPARE(bar->crumbs().size(), 6);
    QTRY_VERIFY(bar->overflowButton()->isVisible());
    QVERIFY(bar->crumbs().first()->isVisible());
    QVERIFY(bar->crumbs().last()->isVisible());
    // A folded crumb stays in crumbs() and is only hidden, so the count above does not depend on
    // the width.
    QVERIFY(!bar->crumbs().at(1)->isVisible());
    // The menu begins with the folded crumb nearest the bucket, and its text is escaped like that
    // of the crumb. Triggering the entry navigates as a click on the crumb would.
    QCOMPARE(bar->overflowButton()->menu()->actions().first()->text(), QStringLiteral("R&&D"));
    bar->overflowButton()->menu()->actions().first()->trigger();
    QCOMPARE(browser()->prefix(), QStringLiteral("R&D/"));
    waitForListing();
}

void TstBrowserView::aMessageTallerThanItsBarScrollsInIt()
{
    seed({u"gone.txt"_s, u"kept.txt"_s});
    makeView(m_bucket);
    // A real failure brings the bar up first; the long text then takes the place of its message,
    // so no server has to send one of that length.
    m_moto->client()->deleteObject(m_bucket, QStringLiteral("gone.txt"));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       rowPoint(QStringLiteral("gone.txt")));
    QTRY_VERIFY(m_view->messageBar()->isVisible());
    // A server's message can run to pages.
    QString text = u"AccessDenied:"_s;
    for (int sentence = 0; sentence < 80; ++sentence)
        text += u" The policy attached to this token does not allow this request."_s;
    m_view->messageBar()->setText(text);
    auto *shown = m_view->messageBar()->findChild<QTextEdit *>();
    QVERIFY(shown);

    // The listing keeps most of the view; the rest of the text is a scroll away.
    QTRY_VERIFY(shown->verticalScrollBar()->isVisible());
    // The bar's growth is limited: however long the message, more than half of the view's height
    // stays with the table.
    QVERIFY(table()->height() > m_view->height() / 2);
    QTest::mouseClick(shown->viewport(), Qt::LeftButton);
    QTest::keyClick(shown, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End moves the cursor to the end of the text and the view has to scroll after it, so
    // reaching the maximum shows that the last line can be read with the keys alone.
    QTRY_COMPARE(shown->verticalScrollBar()->value(), shown->verticalScrollBar()->maximum());
    QVERIFY(shown->viewport()->rect().contains(shown->cursorRect().center()));
    QCOMPARE(shown->textCursor().position(), text.size());
}

void TstBrowserView::longMessagesAndPathsStayWithinTheView()
{
    // 188 characters without a space: nothing here can be wrapped between words, neither in the
    // message nor in the crumb.
    const QString longName = QStringLiteral("exports_") + QString(180, QLatin1Char('x'));
    seed({u"gone.txt"_s, longName + u"/"_s + longName + u".csv"_s});
    makeView(m_bucket);
    // Taken before anything long is shown. A label or button that asked for the full width of its
    // text would raise this hint and keep the window from being made narrow, so it is compared
    // again after the message and after the crumb.
    const int minimumWidth = m_view->minimumSizeHint().width();

    // A failure naming a long key: the bar wraps it inside its width and grows downwards.
    m_moto->client()->deleteObject(m_bucket, QStringLiteral("gone.txt"));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       rowPoint(QStringLiteral("gone.txt")));
    QTRY_VERIFY(m_view->messageBar()->isVisible());
    // The height with an ordinary message is the measure for the long one below, so the check does
    // not depend on the font.
    const int oneMessageHeight = m_view->messageBar()->height();
    const QString text = QStringLiteral("Could not delete 1 item. \u201C") + longName + u"/"_s +
                         longName + QStringLiteral(".csv\u201D: AccessDenied");
    m_view->messageBar()->setText(text);
    QCOMPARE(m_view->messageBar()->text(), text);
    QTRY_VERIFY(m_view->messageBar()->height() > 2 * oneMessageHeight);
    QVERIFY(m_view->minimumSizeHint().width() <= minimumWidth);
    QVERIFY(m_view->messageBar()->geometry().right() < m_view->width());
    QVERIFY(m_view->messageBar()->closeButton()->geometry().right() <
            m_view->messageBar()->width());

    // A long folder name: its crumb is shortened in the middle to fit the bar.
    browser()->navigate(longName + u"/"_s);
    waitForListing();
    PathBar *bar = m_view->pathBar();
    QCOMPARE(bar->crumbs().size(), 2);
    QToolButton *last = bar->crumbs().last();
    // Waited for, since the bar fits its crumbs when it is laid out, which can come after the
    // listing has loaded.
    QTRY_VERIFY(last->geometry().right() < bar->width());
    QVERIFY(last->text().contains(u'\u2026'));
    // The shortened crumb still gives the whole name in its tool tip, put through the same helper
    // that the view uses for plain text.
    QCOMPARE(last->toolTip(), plainToolTip(longName));
    QVERIFY(m_view->minimumSizeHint().width() <= minimumWidth);
    // Room again: the whole name comes back.
    m_view->resize(3000, m_view->height());
    QTRY_COMPARE(last->text(), longName);
}

void TstBrowserView::doubleClickWithSeveralSelectedOpensNothing()
{
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    // A double click as the desktop delivers it: a click, then the double click.
    const auto doubleClick = [](QWidget *viewport, Qt::KeyboardModifiers modifiers,
                                const QPoint &at) {
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, modifiers, at);
    };
    clickRows({u"a.txt"_s});
    // Shift extends the selection from a.txt to b.bin, so two rows are selected when the double
    // click arrives and nothing may open.
    doubleClick(table()->viewport(), Qt::ShiftModifier, rowPoint(QStringLiteral("b.bin")));
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"a.txt"_s, u"b.bin"_s}));
    doubleClick(table()->viewport(), Qt::ControlModifier, rowPoint(QStringLiteral("docs/")));
    QCOMPARE(browser()->selection().size(), 3);

    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    IconsGrid *grid = m_view->grid();
    // All three are selected here. The click takes a.txt out, and the double click after it must
    // not put it back: b.bin and docs/ remain, which is still more than one.
    doubleClick(grid->viewport(), Qt::ControlModifier, cellPoint(QStringLiteral("a.txt")));
    QCOMPARE(sorted(browser()->selection()), (QStringList{u"b.bin"_s, u"docs/"_s}));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // preview or navigation the time to show itself.
    QTest::qWait(300);
    QCOMPARE(browser()->prefix(), QString());
    QVERIFY(!m_view->previewWindow());

    // One selected: the double click opens it.
    doubleClick(grid->viewport(), Qt::NoModifier, cellPoint(QStringLiteral("docs/")));
    QCOMPARE(browser()->prefix(), QStringLiteral("docs/"));
    waitForListing();
}

// The smallest width of each column in pixels. The 180 of Name stands in
// nameColumnTakesTheSpareWidth() as well, so the two have to change together.
void TstBrowserView::columnsKeepTheirMinimumWidths_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("minimum");
    QTest::newRow("Name") << int(ListingAdapter::NameColumn) << 180;
    QTest::newRow("Size") << int(ListingAdapter::SizeColumn) << 60;
    QTest::newRow("Kind") << int(ListingAdapter::KindColumn) << 80;
    QTest::newRow("Date Modified") << int(ListingAdapter::ModifiedColumn) << 120;
}

void TstBrowserView::columnsKeepTheirMinimumWidths()
{
    QFETCH(int, column);
    QFETCH(int, minimum);
    seed({u"a.txt"_s});
    makeView(m_bucket);
    // A drag of the column's right edge far to the left.
    QHeaderView *header = table()->header();
    // The last pixel of the section: pressing there takes hold of its right border, and a press
    // further in would begin a click on the header.
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 100, y));
    // Asks for a width of about 5 pixels, far below each of the minimums. The section's left edge
    // is read anew for this, since Name takes up width that others give away and may have moved
    // the section meanwhile.
    QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(column) + 5, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 5, y));
    QCOMPARE(header->sectionSize(column), minimum);
}

void TstBrowserView::nameColumnTakesTheSpareWidth()
{
    seed({u"a.txt"_s});
    makeView(m_bucket);
    QHeaderView *header = table()->header();
    const auto width = [header](ListingAdapter::Column column) {
        return header->sectionSize(column);
    };
    const int name = width(ListingAdapter::NameColumn);
    const int date = width(ListingAdapter::ModifiedColumn);
    m_view->resize(m_view->width() + 300, m_view->height());
    // All of the 300 extra pixels go to Name, and the date column keeps its width.
    QTRY_COMPARE(width(ListingAdapter::NameColumn), name + 300);
    QCOMPARE(width(ListingAdapter::ModifiedColumn), date);
    // The columns fill the table, no more.
    int total = 0;
    for (int column = 0; column < ListingAdapter::ColumnCount; ++column)
        total += header->sectionSize(column);
    QCOMPARE(total, table()->viewport()->width());
    // Too little left for Name: it stops at its minimum.
    header->resizeSection(ListingAdapter::ModifiedColumn, table()->viewport()->width());
    QCOMPARE(width(ListingAdapter::NameColumn), 180);
}

void TstBrowserView::viewPickerAndChevronExplainThemselves()
{
    seed({u"a.txt"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    // Asks a widget for its tool tip with an event of its own and does not wait for the pointer to
    // rest. A tip from an earlier call is hidden and waited out first, or its text could pass for
    // the answer. An empty string means that no tip came up.
    const auto toolTipOn = [](QWidget *widget, const QPoint &at) {
        QToolTip::hideText();
        // A lambda without a result, because QTRY_VERIFY returns nothing on failure while the
        // function around it returns a QString.
        [] {
            QTRY_VERIFY(!QToolTip::isVisible());
        }();
        QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Each segment names its view; the picker as a whole says what it is for.
    BrowserToolbar *bar = m_view->toolbar();
    const QList<std::pair<QAction *, QString>> segments{{bar->listAction(), u"List"_s},
                                                        {bar->iconsAction(), u"Icons"_s},
                                                        {bar->treeAction(), u"Tree"_s}};
    for (const auto &[action, name] : segments) {
        QToolButton *button = buttonOf(action);
        QCOMPARE(toolTipOn(button, button->rect().center()), name);
    }
    QWidget *picker = bar->viewPicker();
    QCOMPARE(picker->accessibleDescription(), u"View as List, Icons, or Tree"_s);
    const QRect list = buttonOf(bar->listAction())->geometry();
    // QRect::right() is the last column of pixels inside the button, so one more is just outside
    // it. That point belongs to the picker, which then answers with its own text.
    QCOMPARE(toolTipOn(picker, QPoint(list.right() + 1, list.center().y())),
             u"View as List, Icons, or Tree"_s);

    const auto toolTipAt = [this, &toolTipOn](const QPoint &at) {
        return toolTipOn(table()->viewport(), at);
    };
    const int row = table()->adapter()->rowOfKey(QStringLiteral("docs/"));
    const QRect cell = table()->visualRect(table()->adapter()->index(row, 0));
    const QPoint chevron = NameCellDelegate::chevronRect(cell, 0).center();
    QCOMPARE(toolTipAt(chevron), QStringLiteral("Expand"));
    // The point is used again after the click: the row of docs/ does not move when it unfolds, so
    // the same place now offers to collapse it.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, chevron);
    QTRY_VERIFY(table()->adapter()->rowOfKey(QStringLiteral("docs/readme.md")) >= 0);
    QCOMPARE(toolTipAt(chevron), QStringLiteral("Collapse"));
    // A file has no chevron, and the name says nothing of one.
    QCOMPARE(toolTipAt(rowPoint(QStringLiteral("docs/"))), QString());
    const int file = table()->adapter()->rowOfKey(QStringLiteral("a.txt"));
    const QRect fileCell = table()->visualRect(table()->adapter()->index(file, 0));
    // The place where a folder would have its chevron, in the row of a file: it has to stay
    // without a tip.
    QCOMPARE(toolTipAt(NameCellDelegate::chevronRect(fileCell, 0).center()), QString());
}

// Each row selects items in one view mode, sends one key and names what should come of it. The
// same key appears in several modes because the table and the grid are separate widgets that both
// have to answer it.
void TstBrowserView::keysActAsFileManagersAnswerThem_data()
{
    QTest::addColumn<BrowserViewMode>("mode");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // "open:KEY", "preview:KEY", "rename:KEY", "delete", "menu:FIRST TITLE" or "nothing".
    QTest::addColumn<QString>("outcome");

    const auto list = BrowserViewMode::List;
    const auto icons = BrowserViewMode::Icons;
    const auto tree = BrowserViewMode::Tree;
    // A data column takes only values of exactly its own type. Qt::NoModifier alone is an enum
    // value and not a KeyboardModifiers, so it is converted once here; the keys are turned into
    // int for the same reason.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Return opens a folder")
        << list << QStringList{u"docs/"_s} << int(Qt::Key_Return) << none << u"open:docs/"_s;
    // The Enter key of the number pad has a key code of its own and comes with the keypad
    // modifier, so an exact check for no modifiers would miss it.
    QTest::newRow("Enter previews a file")
        << list << QStringList{u"a.txt"_s} << int(Qt::Key_Enter)
        << Qt::KeyboardModifiers(Qt::KeypadModifier) << u"preview:a.txt"_s;
    QTest::newRow("Return opens a nested folder in tree mode")
        << tree << QStringList{u"docs/sub/"_s} << int(Qt::Key_Return) << none
        << u"open:docs/sub/"_s;
    QTest::newRow("Return previews a file in icons mode")
        << icons << QStringList{u"a.txt"_s} << int(Qt::Key_Return) << none << u"preview:a.txt"_s;
    // With two selected there is no single item to open, as with a double click.
    QTest::newRow("Return with two selected does nothing")
        << list << QStringList{u"a.txt"_s, u"b.bin"_s} << int(Qt::Key_Return) << none
        << u"nothing"_s;
    QTest::newRow("Space previews a file")
        << list << QStringList{u"a.txt"_s} << int(Qt::Key_Space) << none << u"preview:a.txt"_s;
    QTest::newRow("Space previews a file in icons mode")
        << icons << QStringList{u"b.bin"_s} << int(Qt::Key_Space) << none << u"preview:b.bin"_s;
    // Space previews files only; opening a folder is left to Return.
    QTest::newRow("Space on a folder does nothing")
        << list << QStringList{u"docs/"_s} << int(Qt::Key_Space) << none << u"nothing"_s;
    QTest::newRow("F2 renames") << list << QStringList{u"a.txt"_s} << int(Qt::Key_F2) << none
                                << u"rename:a.txt"_s;
    QTest::newRow("F2 renames in icons mode")
        << icons << QStringList{u"docs/"_s} << int(Qt::Key_F2) << none << u"rename:docs/"_s;
    QTest::newRow("Delete asks first in icons mode")
        << icons << QStringList{u"a.txt"_s} << int(Qt::Key_Delete) << none << u"delete"_s;
    QTest::newRow("Shift+F10 opens the row's menu")
        << list << QStringList{u"a.txt"_s} << int(Qt::Key_F10)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"menu:Quick Look"_s;
    QTest::newRow("Shift+F10 opens the cell's menu in icons mode")
        << icons << QStringList{u"docs/"_s} << int(Qt::Key_F10)
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"menu:Open"_s;
    QTest::newRow("Menu opens the row's menu in tree mode")
        << tree << QStringList{u"docs/sub/"_s} << int(Qt::Key_Menu) << none << u"menu:Open"_s;
}

void TstBrowserView::keysActAsFileManagersAnswerThem()
{
    QFETCH(BrowserViewMode, mode);
    QFETCH(QStringList, selected);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, outcome);
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s, u"docs/sub/x.txt"_s});
    makeView(m_bucket);
    browser()->setViewMode(mode);
    // Only in the tree mode does docs/sub/ have a row without a click on a chevron, and it comes
    // after docs/ has been listed, so the selection has to wait for it.
    if (mode == BrowserViewMode::Tree)
        QTRY_VERIFY(table()->adapter()->rowOfKey(QStringLiteral("docs/sub/")) >= 0);
    select(selected);
    QAbstractItemView *view = listing();
    // The clicks of select() have moved the focus to the listing; without it the key would not
    // stand for what a user presses there.
    QVERIFY(view->hasFocus());

    if (key == Qt::Key_Menu) {
        // What the platform sends for the Menu key besides the key itself.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  view->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(view, &menuKey);
    } else {
        QTest::keyClick(view, Qt::Key(key), modifiers);
    }

    // Splits at the first colon: "open:docs/sub/" gives "open" and "docs/sub/", and "nothing"
    // gives itself and an empty argument.
    const QString kind = outcome.section(u':', 0, 0);
    const QString argument = outcome.section(u':', 1);
    if (kind == u"open"_s) {
        QCOMPARE(browser()->prefix(), argument);
        waitForListing();
    } else if (kind == u"preview"_s) {
        QTRY_VERIFY(m_view->previewWindow() && m_view->previewWindow()->isVisible());
        QCOMPARE(m_view->previewWindow()->windowTitle(), argument);
    } else if (kind == u"rename"_s) {
        QVERIFY(m_model->sheet());
        QCOMPARE(m_model->sheet()->id(), u"rename-"_s + argument);
    } else if (kind == u"delete"_s) {
        QVERIFY(m_dialogs->confirmationOpen());
        // Answered so that the question does not stay open; the row is about the key leading to it
        // and not about deleting.
        m_dialogs->answer(false);
    } else if (kind == u"menu"_s) {
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(titlesOf(menu).first(), argument);
        // At the current row, wherever the pointer is.
        const QRect row = view->visualRect(view->currentIndex());
        // The rectangle is the current row made twice as high, so a menu that opens on the row or
        // just below it passes, and one at the pointer or in the view's corner fails in general.
        const QRect near(view->viewport()->mapToGlobal(row.topLeft()),
                         QSize(row.width(), 2 * row.height()));
        QVERIFY2(near.contains(menu->pos()),
                 qPrintable(u"menu at %1,%2"_s.arg(menu->pos().x()).arg(menu->pos().y())));
        QCOMPARE(sorted(browser()->selection()), sorted(selected));
    } else {
        // Nothing should happen, so there is nothing to wait for: after a pause, each effect a key
        // could have had is ruled out in turn.
        QTest::qWait(300);
        QCOMPARE(browser()->prefix(), QString());
        QVERIFY(!m_view->previewWindow());
        QCOMPARE(m_model->sheet(), std::nullopt);
        QVERIFY(!QApplication::activePopupWidget());
    }
}

void TstBrowserView::spaceWhileTypingANameBelongsToTheName()
{
    seed({u"b a.txt"_s, u"b c.txt"_s, u"bz.txt"_s});
    makeView(m_bucket);
    table()->setFocus();
    // The view searches by what is typed in quick succession. After "b" the space has to go on
    // with the search and reach "b c.txt" with the c; taken as the preview key, it would have
    // opened "b a.txt".
    QTest::keyClicks(table(), QStringLiteral("b c"));
    QCOMPARE(browser()->selection(), QSet<QString>{u"b c.txt"_s});
    // The view starts a new search once this interval has passed without a key, so the Space below
    // no longer belongs to the name. The 100 milliseconds are a margin.
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    QVERIFY(!m_view->previewWindow());
    // Once typing has stopped, Space previews.
    QTest::keyClick(table(), Qt::Key_Space);
    QTRY_VERIFY(m_view->previewWindow() && m_view->previewWindow()->isVisible());
    QCOMPARE(m_view->previewWindow()->windowTitle(), QStringLiteral("b c.txt"));
}

void TstBrowserView::escapeClosesThePreviewAndEmptiesTheFilter()
{
    seed({u"alpha.txt"_s, u"beta.txt"_s});
    makeView(m_bucket);
    select({u"alpha.txt"_s});
    QTest::keyClick(table(), Qt::Key_Space);
    QTRY_VERIFY(m_view->previewWindow() && m_view->previewWindow()->isVisible());
    PreviewWindow *preview = m_view->previewWindow();
    // The key goes to the widget inside the window that has the focus, as a user's would, because
    // a text area could keep Escape to itself. If none has the focus, the window gets it.
    QTest::keyClick(preview->focusWidget() ? preview->focusWidget() : preview, Qt::Key_Escape);
    QVERIFY(!preview->isVisible());
    QCOMPARE(browser()->quickLookUrl(), std::nullopt);

    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::keyClicks(filter, QStringLiteral("al"));
    // "al" is in alpha.txt and not in beta.txt, so one row is left and Escape has something to
    // undo.
    QCOMPARE(table()->adapter()->rowCount(), 1);
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    QCOMPARE(browser()->searchText(), QString());
    QCOMPARE(table()->adapter()->rowCount(), 2);
}

void TstBrowserView::menuMarksTheRowItActsOnUntilItCloses()
{
    seed({u"a.txt"_s, u"b.bin"_s, u"docs/readme.md"_s});
    makeView(m_bucket);
    select({u"a.txt"_s});
    const QColor highlight = table()->palette().color(QPalette::Active, QPalette::Highlight);
    // Tells from the painted pixels whether an item is marked, since the mark is no part of the
    // selection. It paints the viewport into an image and looks at one point of the item, which
    // has to be free of text and icon.
    const auto marked = [&](QAbstractItemView *view, const QString &key) {
        const auto *adapter = static_cast<ListingAdapter *>(view->model());
        const QRect rect = view->visualRect(adapter->index(adapter->rowOfKey(key), 0));
        const QImage image = view->viewport()->grab().toImage();
        // In the table the point is 200 pixels in and one below the row's upper edge, to the right
        // of the short names. In the grid it is just inside the cell's left edge.
        const QPoint probe = view == table() ? QPoint(rect.left() + 200, rect.top() + 1)
                                             : QPoint(rect.left() + 2, rect.center().y());
        // The point is in logical pixels and the image in physical ones: at a ratio of 2 the point
        // (10, 5) is found at (20, 10).
        const QColor pixel = image.pixelColor(probe * image.devicePixelRatio());
        // The three colour differences are added and may come to less than 60, so a slightly
        // different shade still counts: 10, 15 and 20 give 45 and pass.
        return qAbs(pixel.red() - highlight.red()) + qAbs(pixel.green() - highlight.green()) +
                   qAbs(pixel.blue() - highlight.blue()) <
               60;
    };
    // Checked before the menu opens as well, or a row that always looks highlighted would pass the
    // test.
    QVERIFY(!marked(table(), u"b.bin"_s));
    QMenu *menu = openMenu(table()->viewport(), rowPoint(u"b.bin"_s));
    QVERIFY(menu);
    QVERIFY(marked(table(), u"b.bin"_s));
    // The mark is on b.bin while the selection stays with a.txt, so the two can be told apart
    // while the menu is open.
    QCOMPARE(browser()->selection(), QSet<QString>{u"a.txt"_s});
    menu->close();
    QVERIFY(!marked(table(), u"b.bin"_s));

    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    IconsGrid *grid = m_view->grid();
    QVERIFY(!marked(grid, u"docs/"_s));
    menu = openMenu(grid->viewport(), cellPoint(u"docs/"_s));
    QVERIFY(menu);
    QVERIFY(marked(grid, u"docs/"_s));
    menu->close();
    QVERIFY(!marked(grid, u"docs/"_s));
}

// "lines" is how many lines the name takes, "lastLineEnd" what the last of them must still show,
// and "cut" whether an ellipsis stands for a left-out part. In each row that has an extension it
// stays readable, whether or not the name is cut.
void TstBrowserView::iconNamesBreakBetweenWordsElseKeepTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("lastLineEnd");
    // How the first line ends: between words, inside the one word, or before the extension.
    QTest::addColumn<QString>("firstBreak");
    QTest::addColumn<bool>("cut");

    QTest::newRow("fits") << u"README"_s << 1 << u"README"_s << QString() << false;
    QTest::newRow("no space: broken where the line ends")
        << u"thumb_000000001.gif"_s << 2 << u".gif"_s << u"inside"_s << false;
    QTest::newRow("no space, the break would split the extension")
        << u"thumb_0000001.png"_s << 2 << u".png"_s << u"before the dot"_s << false;
    QTest::newRow("no space, too long for two lines")
        << u"IMG_20240101_123456789_000000000_edit.jpeg"_s << 2 << u".jpeg"_s << u"inside"_s
        << true;
    QTest::newRow("between words")
        << u"budget 2025 final.xlsx"_s << 2 << u".xlsx"_s << u"between"_s << false;
    QTest::newRow("too long for two lines")
        << u"a very long file name that needs to be cut in the middle.txt"_s << 2 << u".txt"_s
        << u"between"_s << true;
    QTest::newRow("long last word")
        << u"photo IMG_20240101_123456789.jpeg"_s << 2 << u".jpeg"_s << u"between"_s << true;
}

void TstBrowserView::iconNamesBreakBetweenWordsElseKeepTheExtension()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(QString, lastLineEnd);
    QFETCH(QString, firstBreak);
    QFETCH(bool, cut);
    const QFont font = QApplication::font();
    // Has to come from the same font that is handed to nameLines(), or the widths measured below
    // would not be those it breaks by.
    const QFontMetrics metrics(font);
    // The width of a cell's name in the grid; the break before the dot is asked for where the
    // width falls inside the extension.
    int width = 90;
    // Picks a width at which a break by width alone would split the extension. Without its last 2
    // letters thumb_0000001.png is "thumb_0000001.p", and that fits with a pixel to spare. The
    // lines expected are "thumb_0000001" and ".png" instead.
    if (firstBreak == u"before the dot"_s)
        width = metrics.horizontalAdvance(name.chopped(2)) + 1;
    const QStringList shown = IconCellDelegate::nameLines(name, font, width);
    QCOMPARE(shown.size(), lines);
    QVERIFY2(shown.last().endsWith(lastLineEnd), qPrintable(shown.join(u'|')));
    for (const QString &line : shown)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    QCOMPARE(shown.join(QString()).contains(u'\u2026'), cut);
    if (lines == 1)
        return;
    // The first line has to be an unchanged beginning of the name, so where something is left out,
    // the ellipsis is in the second line.
    QVERIFY2(name.startsWith(shown.first()), qPrintable(shown.join(u'|')));
    // The character that follows the first line tells where the break fell: a space for a break
    // between words, anything else for one inside a word. It exists because at least one more line
    // follows.
    const QChar after = name.at(shown.first().size());
    if (firstBreak == u"between"_s)
        QCOMPARE(after, u' ');
    else if (firstBreak == u"before the dot"_s)
        QCOMPARE(shown, (QStringList{name.left(name.lastIndexOf(u'.')),
                                     name.mid(name.lastIndexOf(u'.'))}));
    else
        QVERIFY2(after != u' ', qPrintable(shown.join(u'|')));
    // Without a cut the lines hold the whole name. A break between words drops the space it falls
    // on, so the lines are joined with one; other breaks drop nothing.
    if (!cut)
        QCOMPARE(shown.join(firstBreak == u"between"_s ? u" "_s : QString()), name);
}

void TstBrowserView::toolbarStaysPutWhileTheFilterIsUsed()
{
    // With the desktop's icons the bar has room to spare, as the user sees it.
    selectIconTheme();
    seed({u"a.txt"_s});
    makeView(m_bucket);
    m_view->resize(1000, m_view->height());
    BrowserToolbar *bar = m_view->toolbar();
    // Takes the geometry of the widgets at all depths in the bar. A widget that is added or
    // removed changes the length of the list and fails the comparison as well.
    const auto places = [bar] {
        QList<QRect> places;
        for (const QWidget *child : bar->findChildren<QWidget *>())
            places.append(child->geometry());
        return places;
    };
    // Puts the focus in the table first, so that the click on the field is a real change of focus.
    table()->setFocus();
    const QList<QRect> before = places();
    QTest::mouseClick(bar->filterField(), Qt::LeftButton);
    QVERIFY(bar->filterField()->hasFocus());
    // A new layout is usually posted and not done at once. Handling the events first keeps a shift
    // from going unseen because it was still on its way.
    QCoreApplication::processEvents();
    QCOMPARE(places(), before);
    QTest::keyClicks(bar->filterField(), QStringLiteral("a"));
    QCoreApplication::processEvents();
    QCOMPARE(places(), before);
}

void TstBrowserView::iconsGridScrollsOnlyWhenItsCellsOverflow()
{
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys.append(u"thumb_%1.png"_s.arg(i, 3, 10, QLatin1Char('0')));
    seed(keys);
    makeView(m_bucket);
    QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    IconsGrid *grid = m_view->grid();
    QTRY_VERIFY(grid->isVisible());
    // The rectangles are relative to the viewport, so they change both when the columns are laid
    // out anew and when the grid scrolls. As the tests below never scroll it, a difference means
    // another layout.
    const auto cells = [&] {
        QList<QRect> rects;
        for (const QString &key : keys)
            rects.append(
                grid->visualRect(grid->adapter()->index(grid->adapter()->rowOfKey(key), 0)));
        return rects;
    };
    // Every cell fits: no scroll bar.
    QCoreApplication::processEvents();
    QVERIFY(grid->verticalScrollBar()->maximum() == 0);
    QVERIFY(!grid->verticalScrollBar()->isVisible());
    const QList<QRect> shown = cells();

    // Too low for them: the bar comes, and the columns stay as they were.
    m_view->resize(m_view->width(), 260);
    QTRY_VERIFY(grid->verticalScrollBar()->isVisible());
    // The scroll bar takes width from the viewport. The cells stay in place only if the layout
    // leaves room for the bar before it is there; otherwise a column could drop out and the bar
    // come and go with it.
    QCOMPARE(cells(), shown);
    // The same cells also have to lie within the viewport that the bar has made narrower.
    for (const QRect &cell : shown)
        QVERIFY(cell.right() < grid->viewport()->width());
    m_view->resize(m_view->width(), 560);
    QTRY_VERIFY(!grid->verticalScrollBar()->isVisible());
    QCOMPARE(cells(), shown);
}

void TstBrowserView::filterKeepsTheViewAndEmptyingItShowsTheCurrentRow_data()
{
    QTest::addColumn<bool>("icons");
    QTest::newRow("list") << false;
    QTest::newRow("icons") << true;
}

void TstBrowserView::filterKeepsTheViewAndEmptyingItShowsTheCurrentRow()
{
    QFETCH(bool, icons);
    // Rows the filter takes away above the ones in view, and enough rows to scroll.
    QStringList keys;
    for (int i = 0; i < 40; ++i)
        keys.append(u"a-%1.txt"_s.arg(i, 3, 10, QLatin1Char('0')));
    // 40 names with a- and 100 with b- give 140 rows. The filter "b-" takes away exactly the first
    // 40, which are above the part in view.
    for (int i = 0; i < 100; ++i)
        keys.append(u"b-%1.txt"_s.arg(i, 3, 10, QLatin1Char('0')));
    seed(keys);
    makeView(m_bucket);
    if (icons)
        QTest::mouseClick(buttonOf(m_view->toolbar()->iconsAction()), Qt::LeftButton);
    QAbstractItemView *view = listing();
    QTRY_VERIFY(view->isVisible());
    const auto *adapter = static_cast<ListingAdapter *>(view->model());
    const auto keyAt = [&](const QPoint &at) {
        return view->indexAt(at).data(ListingAdapter::KeyRole).toString();
    };
    // The first cell of the top row, in either view.
    const QPoint topLeft = icons ? view->visualRect(adapter->index(0, 0)).center() : QPoint(1, 1);

    // Down to the last row with the keys, then back up, clear of both ends.
    select({keys.first()});
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_PageUp);
    QTest::keyClick(view, Qt::Key_PageUp);
    // The current item has to move off the place where paging left it. In the grid Left goes to
    // the item before, which is what Up does in the table.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, icons ? Qt::Key_Left : Qt::Key_Up);
    QVERIFY(view->verticalScrollBar()->value() < view->verticalScrollBar()->maximum());
    const QString current = view->currentIndex().data(ListingAdapter::KeyRole).toString();
    // The filter keeps names with b- only, so both the current item and the one at the top must be
    // among them to be followed further.
    QVERIFY2(current.startsWith(u"b-"_s), qPrintable(current));
    QCOMPARE(browser()->selection(), QSet<QString>{current});
    const QString top = keyAt(topLeft);
    QVERIFY2(top.startsWith(u"b-"_s), qPrintable(top));
    const auto heightOf = [&](const QString &key) {
        return view->visualRect(adapter->index(adapter->rowOfKey(key), 0)).top();
    };
    // The vertical position alone is kept: in the grid an item may change its column when others
    // go, but not the height of its row.
    const int topAt = heightOf(top);

    // The filter takes the rows above away: the top row stays where it was (in the grid its
    // cells may move along the row).
    QLineEdit *filter = m_view->toolbar()->filterField();
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::keyClicks(filter, QStringLiteral("b-"));
    QCOMPARE(adapter->rowCount(), 100);
    // Forty rows above are gone, so b-020 for example moves from row 60 to row 20. Its height
    // stays the same only if the view scrolls back by as much as was taken away.
    QCOMPARE(heightOf(top), topAt);
    if (!icons)
        QCOMPARE(keyAt(topLeft), top);

    // Narrowed to the current row, then emptied: the current row is in view again.
    QTest::keyClicks(filter, current.mid(2, 3));
    QCOMPARE(adapter->rowCount(), 1);
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(adapter->rowCount(), 140);
    // Looked up anew, since emptying the filter has given the item another row.
    const QModelIndex shown = adapter->index(adapter->rowOfKey(current), 0);
    // The whole rectangle has to be in view, so a row cut off by the edge does not count.
    QVERIFY(view->viewport()->rect().contains(view->visualRect(shown)));
    QCOMPARE(browser()->selection(), QSet<QString>{current});
}

// Makes a main() that starts a QApplication and runs the slots. The class with Q_OBJECT is
// declared in a source file, so its moc output has to be included after it, or the meta-object
// code would be missing when linking.
QTEST_MAIN(TstBrowserView)
#include "tst_browserview.moc"
