/*
 * Exercises the help window: its search field, the list of topics under section headers, the
 * article beside them and the ways to reach a topic. Most tests build a HelpView over an AppModel
 * and a recording URL opener, send keys and clicks to its widgets, then compare the model's chosen
 * topic with the article shown. The two can differ on purpose, since a search may show a match
 * without choosing it. Two tests drop that view and start a whole CairnboxApp, because they need
 * its windows or its menu bar.
 */
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/common/formatters.h"
#include "ui/common/helpbutton.h"
#include "ui/help/helparticleview.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/helparticles.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

// The members are built anew for each test and data row, except m_home, which is created once and
// cleared. m_view holds plain pointers to the model and the URL opener, so it has to go before
// them.
class TstHelpView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void searchKeepsOnlySectionsWithMatchesAndShowsAnArticleTheyHold();
    void theSearchComparesAsTheFilterDoes_data();
    void theSearchComparesAsTheFilterDoes();
    void clickingARowShowsItsArticle();
    void downFromTheSearchEntersTheListAndReturnOpens_data();
    void downFromTheSearchEntersTheListAndReturnOpens();
    void nextLeadsThroughEveryArticleToTheLast();
    void aLinkOpensItsPage();
    void aHelpButtonOpensTheWindowAtItsTopicAndRaisesIt();
    void shortcutsAreSpelledAsTheMenusShowThem();
    void theShortcutsArticleNamesEveryMenuShortcut();

private:
    // The rows as "section: title" lines, in order.
    QStringList rows() const
    {
        // Collects the items that are in the tree, hidden or not, so a search has to take items
        // out to pass. A section without topics adds no line, which is why tests also check the
        // number of top-level items.
        QStringList shown;
        QTreeWidget *list = m_view->topicList();
        for (int s = 0; s < list->topLevelItemCount(); ++s) {
            for (int t = 0; t < list->topLevelItem(s)->childCount(); ++t) {
                shown.append(list->topLevelItem(s)->text(0) + QStringLiteral(": ") +
                             list->topLevelItem(s)->child(t)->text(0));
            }
        }
        return shown;
    }
    // Replaces the text in the search field by key events, so the view sees each step on the way:
    // "b", then "br", up to "breadcrumbs". An empty `text` just clears the field.
    void type(const QString &text)
    {
        m_view->searchField()->selectAll();
        QTest::keyClick(m_view->searchField(), Qt::Key_Backspace);
        // keyClicks takes ASCII only; a key with its text types any letter.
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, m_view->searchField(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
    // Clicks the first link in the article whose text starts with `text`.
    bool clickLink(const QString &text)
    {
        HelpArticleView *article = m_view->article();
        // Finds plain text and ignores case, without checking that the match is a link, so `text`
        // must not occur earlier in the article's prose. The function gives false when the text is
        // absent, and true once the click is sent, whatever it hit.
        const QTextCursor found = article->document()->find(text);
        if (found.isNull())
            return false;
        QTextCursor inside(article->document());
        // One character into the match, because a cursor at its very start sits on the link's
        // edge, where a click could fall outside it.
        inside.setPosition(found.selectionStart() + 1);
        article->setTextCursor(inside);
        // Scrolls first, as cursorRect() is relative to the viewport and changes with scrolling.
        article->ensureCursorVisible();
        const QPoint at = article->cursorRect(inside).center();
        QTest::mouseClick(article->viewport(), Qt::LeftButton, {}, at);
        return true;
    }

    // Declared first and so destroyed last, after the objects that were made while it was in
    // place.
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<RecordingUrlOpener> m_urls;
    // Declared last, so it is destroyed before the model and the URL opener it points to.
    std::unique_ptr<HelpView> m_view;
};

void TstHelpView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstHelpView::init()
{
    // Cleared before the model is made, so the model does not start from what an earlier test left
    // there.
    m_home->clear();
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
    m_urls = std::make_unique<RecordingUrlOpener>();
    m_view = std::make_unique<HelpView>(m_model.get(), m_urls.get());
    m_view->resize(860, 600);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TstHelpView::cleanup()
{
    // The view goes before the model it points to. Tests that start their own app have reset it
    // already, and a second reset does nothing. The URL opener stays until init() replaces it,
    // when no view uses it any more.
    m_view.reset();
    m_model.reset();
}

void TstHelpView::searchKeepsOnlySectionsWithMatchesAndShowsAnArticleTheyHold()
{
    // The full list, twelve topics in three sections, is what the later checks for a cleared
    // search compare against.
    QCOMPARE(rows().size(), 12);
    QCOMPARE(m_view->topicList()->topLevelItemCount(), 3);
    QCOMPARE(rows().first(), QStringLiteral("Setting Up: Getting Started"));
    QCOMPARE(rows().last(), QStringLiteral("Reference: Troubleshooting"));
    m_model->setHelpTopic(HelpTopic::Sharing);

    // The topic is hidden: the first match shows and is marked, but the topic stays.
    type(QStringLiteral("breadcrumbs"));
    QCOMPARE(rows(), QStringList{QStringLiteral("Using Cairnbox: Browsing Buckets")});
    // Showing a match must not choose it: the model keeps Sharing while the article shows
    // Browsing.
    QCOMPARE(m_model->helpTopic(), HelpTopic::Sharing);
    QCOMPARE(m_view->article()->topic(), HelpTopic::Browsing);
    QVERIFY(!m_view->article()->isBlank());
    QVERIFY(m_view->item(HelpTopic::Browsing)->isSelected());

    // Matches in two sections. Sharing is not among them, so the article shows the first match in
    // list order, Transfers.
    type(QStringLiteral("Ctrl+U"));
    QCOMPARE(rows(), (QStringList{QStringLiteral("Using Cairnbox: Uploading & Downloading"),
                                  QStringLiteral("Reference: Keyboard Shortcuts")}));
    QCOMPARE(m_view->article()->topic(), HelpTopic::Transfers);

    type(QStringLiteral("zebra crossing"));
    QVERIFY(rows().isEmpty());
    // Empty sections have to leave the list as well, which rows() alone would not reveal.
    QCOMPARE(m_view->topicList()->topLevelItemCount(), 0);
    QVERIFY(m_view->article()->isBlank());
    QVERIFY(m_view->article()->toPlainText().isEmpty());

    // A match of the topic itself keeps it.
    type(QStringLiteral("pre-signed"));
    QCOMPARE(m_view->article()->topic(), HelpTopic::Sharing);
    QVERIFY(m_view->item(HelpTopic::Sharing)->isSelected());

    // Spaces alone count as no search, so the whole list returns along with the chosen topic.
    type(QStringLiteral("   "));
    QCOMPARE(rows().size(), 12);
    QCOMPARE(m_view->article()->topic(), HelpTopic::Sharing);
    QVERIFY(m_view->item(HelpTopic::Sharing)->isSelected());
    QCOMPARE(m_model->helpTopic(), HelpTopic::Sharing);

    // A click on the first match, already marked, chooses it.
    type(QStringLiteral("breadcrumbs"));
    QTreeWidget *list = m_view->topicList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(m_view->item(HelpTopic::Browsing)).center());
    // The row was already selected, so a view that listened for selection changes alone would miss
    // this click.
    QCOMPARE(m_model->helpTopic(), HelpTopic::Browsing);

    // A topic chosen elsewhere that the search hides brings the whole list back.
    m_model->setHelpTopic(HelpTopic::Security);
    QVERIFY(m_view->searchField()->text().isEmpty());
    QCOMPARE(rows().size(), 12);
    QCOMPARE(m_view->article()->topic(), HelpTopic::Security);
    QVERIFY(m_view->item(HelpTopic::Security)->isSelected());
}

void TstHelpView::theSearchComparesAsTheFilterDoes_data()
{
    QTest::addColumn<QString>("search");
    // Whether the search leaves at least one row; which rows they are is not checked.
    QTest::addColumn<bool>("found");
    // Full folding: "ß" is "ss" and the ligature "ﬁ" is "fi" ("access", "files" are in the texts).
    QTest::newRow("sharp s") << u"acce\u00DF"_s << true;
    QTest::newRow("ligature") << u"\uFB01les"_s << true;
    // A letter with a mark is not its base letter.
    QTest::newRow("accented letter") << u"acc\u00E9ss"_s << false;
}

void TstHelpView::theSearchComparesAsTheFilterDoes()
{
    QFETCH(QString, search);
    QFETCH(bool, found);
    // Goes through type() because the searches hold letters outside ASCII.
    type(search);
    QCOMPARE(!rows().isEmpty(), found);
}

void TstHelpView::clickingARowShowsItsArticle()
{
    QTreeWidget *list = m_view->topicList();
    QTreeWidgetItem *row = m_view->item(HelpTopic::Sharing);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    QCOMPARE(m_model->helpTopic(), HelpTopic::Sharing);
    QCOMPARE(m_view->article()->topic(), HelpTopic::Sharing);
    // Checks the text too, so a topic that changes without its article being loaded again would
    // fail.
    QVERIFY(m_view->article()->toPlainText().contains(
        QStringLiteral("A pre-signed URL is a temporary link")));

    // A section header is no topic.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(0)).center());
    QCOMPARE(m_model->helpTopic(), HelpTopic::Sharing);

    // The topic set from elsewhere moves the selection.
    m_model->setHelpTopic(HelpTopic::Security);
    QVERIFY(m_view->item(HelpTopic::Security)->isSelected());
    QVERIFY(!row->isSelected());
}

void TstHelpView::downFromTheSearchEntersTheListAndReturnOpens_data()
{
    QTest::addColumn<QString>("search");
    // "keys" are pressed in the list after Down has led into it from the search field, and
    // "opened" is the topic that Return then has to choose.
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<HelpTopic>("opened");
    QTest::newRow("the first topic") << QString() << QList<Qt::Key>() << HelpTopic::GettingStarted;
    QTest::newRow("the first match")
        << QStringLiteral("Ctrl+U") << QList<Qt::Key>() << HelpTopic::Transfers;
    // The search leaves Transfers and Shortcuts in different sections. Entering lands on
    // Transfers, and one Down has to pass the header between them and land on Shortcuts.
    QTest::newRow("down past a section header")
        << QStringLiteral("Ctrl+U") << QList<Qt::Key>{Qt::Key_Down} << HelpTopic::Shortcuts;
    // Five Downs lead from the first topic to the sixth and Up goes back to the fifth,
    // Jurisdictions; headers take no step of their own. The parentheses in the list's constructor
    // ask for five copies of the key.
    QTest::newRow("up past a section header")
        << QString() << QList<Qt::Key>(5, Qt::Key_Down) + QList<Qt::Key>{Qt::Key_Up}
        << HelpTopic::Jurisdictions;
}

void TstHelpView::downFromTheSearchEntersTheListAndReturnOpens()
{
    QFETCH(QString, search);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(HelpTopic, opened);
    // Sharing is not the expected topic of any row, so a Return that did nothing would fail. It
    // also shows that the list is entered at its first row, not at the chosen topic.
    m_model->setHelpTopic(HelpTopic::Sharing);
    QTreeWidget *list = m_view->topicList();
    m_view->activateWindow();
    // A widget has the focus only in an active window, and the check on the list below depends on
    // that.
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    m_view->searchField()->setFocus();
    QTest::keyClicks(m_view->searchField(), search);

    QTest::keyClick(m_view->searchField(), Qt::Key_Down);
    QVERIFY(list->hasFocus());
    // Moving in chooses nothing yet.
    QCOMPARE(m_model->helpTopic(), HelpTopic::Sharing);
    for (Qt::Key key : keys)
        QTest::keyClick(list, key);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(m_model->helpTopic(), opened);
    QCOMPARE(m_view->article()->topic(), opened);
    QVERIFY(m_view->item(opened)->isSelected());
    // The current item and the selection are separate in a QTreeWidget. Both have to match, or the
    // next arrow key would start from another row.
    QCOMPARE(list->currentItem(), m_view->item(opened));
}

void TstHelpView::nextLeadsThroughEveryArticleToTheLast()
{
    // Starts at the article a new view shows and records each one reached, so the list can be
    // compared with allHelpTopics() for both order and completeness.
    QList<HelpTopic> visited{m_view->article()->topic()};
    // Ends when an article has no "Next: " text, which has to be the last one.
    while (clickLink(QStringLiteral("Next: "))) {
        QCOMPARE(m_model->helpTopic(), m_view->article()->topic());
        // clickLink() scrolled down to the link, so a new article that kept the old position would
        // not start at its top.
        QCOMPARE(m_view->article()->verticalScrollBar()->value(), 0);
        visited.append(m_view->article()->topic());
        // Stops the loop if the links run in a circle or a click leads nowhere; otherwise it would
        // never end.
        QVERIFY(visited.size() <= 12);
    }
    QCOMPARE(visited, allHelpTopics());
    QVERIFY(m_view->item(HelpTopic::Troubleshooting)->isSelected());
    QVERIFY(!m_view->article()->toPlainText().contains(QStringLiteral("Next:")));

    // Goes back one article from the last, to see the link return after an article without one.
    m_model->setHelpTopic(HelpTopic::Security);
    QVERIFY(m_view->article()->toPlainText().contains(QStringLiteral("Next: Troubleshooting")));
}

void TstHelpView::aLinkOpensItsPage()
{
    QVERIFY(clickLink(QStringLiteral("Cloudflare R2 documentation")));
    // Exactly one address has to reach the opener, and the topic has to stay, as a web link is not
    // a step within the help.
    QCOMPARE(m_urls->opened,
             QList<QUrl>{QUrl(QStringLiteral("https://developers.cloudflare.com/r2/"))});
    QCOMPARE(m_model->helpTopic(), HelpTopic::GettingStarted);
}

void TstHelpView::aHelpButtonOpensTheWindowAtItsTopicAndRaisesIt()
{
    // The app brings its own model and windows, so the view from init() is not needed here.
    m_view.reset();
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(),
                                      std::make_shared<RecordingUrlOpener>(),
                                      std::make_shared<ManualSleeper>()));
    // Declared after the app, so it is destroyed first, while the windows it points to still
    // exist.
    HelpButton button(HelpTopic::S3Keys, app.windows());
    button.show();
    QCOMPARE(button.toolTip(), QStringLiteral("Help: Connecting with S3 Keys"));

    QTest::mouseClick(&button, Qt::LeftButton);
    QWidget *window = app.windows()->window(QString::fromLatin1(WindowRouter::kHelp));
    QVERIFY(window && window->isVisible());
    auto *view = window->findChild<HelpView *>();
    QCOMPARE(view->article()->topic(), HelpTopic::S3Keys);

    // Changes both things the button has to restore: the topic and the visible window.
    app.model()->setHelpTopic(HelpTopic::Browsing);
    window->hide();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The same pointer as before, so the second click reuses the window and does not make another.
    QCOMPARE(app.windows()->window(QString::fromLatin1(WindowRouter::kHelp)), window);
    QVERIFY(window->isVisible());
    QCOMPARE(view->article()->topic(), HelpTopic::S3Keys);
}

void TstHelpView::shortcutsAreSpelledAsTheMenusShowThem()
{
    m_model->setHelpTopic(HelpTopic::Shortcuts);
    const QString shortcuts = m_view->article()->toPlainText();
    // One check serves all the keys, so QVERIFY2 prints the one that is missing.
    for (const char *keys : {"Ctrl+Shift+N", "Ctrl+[", "Ctrl+,", "Del", "F1"})
        QVERIFY2(shortcuts.contains(QString::fromLatin1(keys)), keys);
    // Shortcuts are filled into the prose of other articles too, not just into the table of
    // shortcuts.
    m_model->setHelpTopic(HelpTopic::Managing);
    QVERIFY(m_view->article()->toPlainText().contains(QStringLiteral("(Ctrl+Shift+N)")));
}

void TstHelpView::theShortcutsArticleNamesEveryMenuShortcut()
{
    m_view.reset();
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(),
                                      std::make_shared<RecordingUrlOpener>(),
                                      std::make_shared<ManualSleeper>()));
    // Holds single shortcuts. A row may list several, joined by a comma and a space, and is split
    // at both; "Ctrl+," stays whole because no space follows its comma.
    QStringList listed;
    for (const HelpBlock &block : helpBlocks(HelpTopic::Shortcuts, Formatters::keys)) {
        for (const HelpBlock::Shortcut &row : block.shortcuts)
            listed += row.keys.split(QStringLiteral(", "));
    }
    QStringList missing;
    // A named std::function, because the lambda calls itself for submenus and a lambda held in an
    // auto variable cannot refer to itself in its own initialiser.
    const std::function<void(const QList<QAction *> &)> check =
        [&](const QList<QAction *> &actions) {
            for (const QAction *action : actions) {
                // An entry that opens a submenu is followed down and then still checked for
                // shortcuts of its own.
                if (action->menu())
                    check(action->menu()->actions());
                for (const QKeySequence &shortcut : action->shortcuts()) {
                    // Native text is the spelling the menus show, so the article's keys from
                    // Formatters::keys have to match it letter for letter.
                    const QString shown = shortcut.toString(QKeySequence::NativeText);
                    if (!listed.contains(shown))
                        missing.append(shown + QStringLiteral(" (") + action->text() + u')');
                }
            }
        };
    check(app.mainWindow()->menuBar()->actions());
    // Gathers the gaps first and fails once, so a single run names all missing shortcuts with
    // their actions.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

QTEST_MAIN(TstHelpView)
#include "tst_helpview.moc"
