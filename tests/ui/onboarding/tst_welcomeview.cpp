/*
 * Checks the welcome page: its texts, the connect button, the two links and the layout at a large
 * and a small size. Before each test init clears the test home, builds a new harness and shows an
 * active view on the harness's model and services; cleanup takes both down again. The tests press
 * keys and buttons on the view and then read the outcome from the model's sheet or from the
 * harness's records of windows and URLs, so no help window or browser has to open.
 */
#include "ui/common/linkbutton.h"
#include "ui/model/appmodel.h"
#include "ui/onboarding/welcomeview.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/recordingwindows.h"
#include "ui/support/sheetharness.h"
#include "ui/support/uitesthome.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

class TstWelcomeView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void showsTheStepsAndTheLinuxFacts();
    void buttonsAndLinks();
    void columnStaysCentredAndScrollsWhenSmall();

private:
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    std::unique_ptr<WelcomeView> m_view;
};

void TstWelcomeView::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstWelcomeView::init()
{
    m_home->clear();
    // The view reaches no S3 server; a fault server of its own would catch it if it did.
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    m_view = std::make_unique<WelcomeView>(m_rig->model(), m_rig->services());
    m_view->resize(900, 700);
    m_view->show();
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

void TstWelcomeView::cleanup()
{
    // The view was built on the harness's model and services, so it has to go before them.
    m_view.reset();
    m_rig.reset();
}

void TstWelcomeView::showsTheStepsAndTheLinuxFacts()
{
    // Labels without text are left out; the rest are matched as whole strings, so a changed word
    // or dash fails the test.
    QStringList texts;
    for (const QLabel *label : m_view->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    for (const char *expected :
         {"Welcome to Cairnbox",
          "Browse, upload and share files in your Cloudflare R2 buckets \u2014 right from your "
          "computer.",
          "Create a token", "Paste it in", "Browse",
          "Make an R2 API token in the Cloudflare dashboard. Cairnbox opens the right page for "
          "you.",
          "Your buckets appear in the sidebar. Drag files in to upload, double-click to preview.",
          "Your keys stay in the system keyring. Cairnbox talks only to Cloudflare.", "1", "2",
          "3"}) {
        QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
    }
    QCOMPARE(m_view->connectButton()->text(), QStringLiteral("Connect Account\u2026"));
    QVERIFY(m_view->connectButton()->width() >= 180);
}

void TstWelcomeView::buttonsAndLinks()
{
    // Return presses "Connect Account…".
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    QCOMPARE(m_rig->model()->sheet(), AppSheet::connectAccount(std::nullopt));
    // Cleared so that the check under the modal dialog starts from no sheet; a value left from
    // here would look like a second press of the button.
    m_rig->model()->setSheet(std::nullopt);

    // While a sheet is up over the window, Return is the sheet's.
    QDialog sheet(m_view.get());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.open();
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCOMPARE(m_rig->model()->sheet(), std::nullopt);
    sheet.close();

    QTest::mouseClick(m_view->setupGuide(), Qt::LeftButton);
    // Compared as a whole list: one click must ask for one topic, and a repeated request would
    // fail too.
    QCOMPARE(m_rig->windows().helpTopics, QList<HelpTopic>{HelpTopic::GettingStarted});
    QCOMPARE(m_rig->windows().opened, QStringList{QStringLiteral("help")});
    QCOMPARE(m_view->activateLink()->text(),
             QStringLiteral("New to R2? Activate it in Cloudflare"));
    QTest::mouseClick(m_view->activateLink(), Qt::LeftButton);
    QCOMPARE(
        m_rig->urls().opened,
        QList<QUrl>{QUrl(QStringLiteral("https://dash.cloudflare.com/?to=/:account/r2/overview"))});
}

void TstWelcomeView::columnStaysCentredAndScrollsWhenSmall()
{
    m_view->resize(1400, 900);
    QTRY_COMPARE(m_view->column()->width(), WelcomeView::kMaxColumnWidth);
    const QPoint left = m_view->column()->mapTo(m_view.get(), QPoint(0, 0));
    // The expected left edge is half of the width left over beside the column; up to 8 pixels of
    // difference pass.
    QVERIFY(qAbs(left.x() - (m_view->width() - WelcomeView::kMaxColumnWidth) / 2) <= 8);
    auto *scroll = m_view->findChild<QScrollArea *>();
    QVERIFY(!scroll->verticalScrollBar()->isVisible());

    m_view->resize(600, 300);
    // The bar shows up only after the new size has gone through layout, hence the retry.
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
}

QTEST_MAIN(TstWelcomeView)
#include "tst_welcomeview.moc"
