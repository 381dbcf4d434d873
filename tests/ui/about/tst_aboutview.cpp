/*
 * Opens the About window of a complete CairnboxApp and checks what it shows and where its two
 * buttons lead. Each test builds its own application with scripted dialogs, a recording URL opener
 * and a manual sleeper, then finds the AboutView inside the window that the WindowRouter returns.
 * The second test follows a click through the model's help topic to the Help window, and another
 * to the recorded URL.
 */
#include "ui/about/aboutview.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/help/helparticleview.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

class TstAboutView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsTheProjectVersionAndBuildSelectably();
    void helpOpensGettingStartedAndTheDocsLinkItsPage();

private:
    std::unique_ptr<UiTestHome> m_home;
};

void TstAboutView::initTestCase()
{
    // Made once, before either test builds an application, and kept until the test object goes.
    m_home = std::make_unique<UiTestHome>();
}

void TstAboutView::showsTheProjectVersionAndBuildSelectably()
{
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(),
                                      std::make_shared<RecordingUrlOpener>(),
                                      std::make_shared<ManualSleeper>()));
    app.windows()->open(QString::fromLatin1(WindowRouter::kAbout));
    QWidget *window = app.windows()->window(QString::fromLatin1(WindowRouter::kAbout));
    QCOMPARE(window->size(), QSize(380, 520));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    // Normal decorations, less maximise.
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    auto *view = window->findChild<AboutView *>();
    // The macros must expand to string literals, since the compiler joins them with the text
    // around them.
    QCOMPARE(view->versionLabel()->text(),
             QStringLiteral("Version " CAIRNBOX_TEST_PROJECT_VERSION " (" CAIRNBOX_TEST_BUILD ")"));
    QVERIFY(view->versionLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Called on the spot; findChildren() searches the whole tree below the view, so nested labels
    // count too.
    const QStringList texts = [view] {
        QStringList all;
        for (const QLabel *label : view->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    }();
    QVERIFY(texts.contains(QStringLiteral("Keys stay in your system keyring")));
    QVERIFY(texts.contains(QStringLiteral("Built on Qt, libcurl and libsecret")));
    // Joining the labels makes this a search for a part of the text, while contains() on the list
    // above needs a whole label to match.
    QVERIFY(!texts.join(u' ').contains(QStringLiteral("third-party")));
    QVERIFY(!texts.join(u' ').contains(QStringLiteral("Mac")));
}

void TstAboutView::helpOpensGettingStartedAndTheDocsLinkItsPage()
{
    auto urls = std::make_shared<RecordingUrlOpener>();
    CairnboxApp app(testShellServices(std::make_shared<ScriptedDialogs>(), urls,
                                      std::make_shared<ManualSleeper>()));
    // Starts on another topic, so finding GettingStarted later proves that the click changed it.
    app.model()->setHelpTopic(HelpTopic::Sharing);
    app.windows()->open(QString::fromLatin1(WindowRouter::kAbout));
    auto *view =
        app.windows()->window(QString::fromLatin1(WindowRouter::kAbout))->findChild<AboutView *>();

    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    QCOMPARE(app.model()->helpTopic(), HelpTopic::GettingStarted);
    QWidget *help = app.windows()->window(QString::fromLatin1(WindowRouter::kHelp));
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->findChild<HelpView *>()->article()->topic(), HelpTopic::GettingStarted);

    QTest::mouseClick(view->docsButton(), Qt::LeftButton);
    // Comparing the whole list also shows that the help click opened no web page.
    QCOMPARE(urls->opened,
             QList<QUrl>{QUrl(QStringLiteral("https://developers.cloudflare.com/r2/"))});
}

QTEST_MAIN(TstAboutView)
#include "tst_aboutview.moc"
