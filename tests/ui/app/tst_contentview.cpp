/*
 * Drives a ContentView through its AppModel and checks what the user would see of it: the detail
 * pane, the transfers bar, the sheets, the delete confirmation and the alert. Before a test runs,
 * init() clears the shared home and starts a new FaultServer; the test then calls makeView() to
 * build the model and the view on top of them. From there data flows both ways: a test sets a
 * value on the model and looks at the view, or answers a box and looks at the model and at the
 * requests the server recorded. Scripted dialogs take the place of message boxes except in the
 * last test, which opens real ones.
 */
#include "core/accounts/accountstore.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/testservices.h"
#include "ui/app/contentview.h"
#include "ui/browser/browserview.h"
#include "ui/common/placeholderview.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/onboarding/welcomeview.h"
#include "ui/sheets/bucketinfosheet.h"
#include "ui/sheets/newbucketsheet.h"
#include "ui/sheets/newfoldersheet.h"
#include "ui/sheets/objectinfosheet.h"
#include "ui/sheets/renamesheet.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"
#include "ui/transfers/transfersbar.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <memory>

// Makes AppSheet known to QVariant, so that it can be a column of a data table: the router's data
// function stores sheets in one and QFETCH takes them out again by type.
Q_DECLARE_METATYPE(AppSheet)

class TstContentView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once, before the first test. It calls init() and cleanup() around every
    // test and around every row of a data-driven one, so the seven rows of the router test get
    // seven servers, models and views.
    void initTestCase();
    void init();
    void cleanup();

    void detailFollowsTheModel();
    void transfersBarShowsWhileTransfersAreActive();
    void sheetRouterShowsEveryKind_data();
    void sheetRouterShowsEveryKind();
    void sheetIsReplacedAndClosedByItsValue();
    void confirmedDeletionDeletesAndFailureReachesTheAlert();
    void cancelledOrWithdrawnConfirmationDeletesNothing();
    void alertFollowsItsMessage();
    void realMessageBoxesShowPlainTextAndAnswer();

private:
    // Builds the model and the view for the running test. A null presenter means the scripted one
    // in m_dialogs.
    void makeView(std::shared_ptr<DialogPresenter> dialogs = {});
    QString detailTitle() const;

    // Lives for the whole run and is only cleared between tests, while the members below are
    // replaced by init() or makeView().
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<FaultServer> m_server;
    // Shared with the view: the test answers boxes through it and reads from it what was shown.
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<AppModel> m_model;
    // Built on a raw pointer to m_model, so it stands after it: members are destroyed in reverse
    // order, the view first.
    std::unique_ptr<ContentView> m_view;
};

void TstContentView::initTestCase()
{
    // Has to exist before the first init(), which calls clear() on it without a null check.
    m_home = std::make_unique<UiTestHome>();
}

void TstContentView::init()
{
    // Comes first, so that whatever the previous test left in the home is gone before a new model
    // is built.
    m_home->clear();
    m_server = std::make_unique<FaultServer>();
    // The answer to requests for which a test has queued nothing: a listing page without entries.
    // Tests that need another answer queue it with enqueue().
    m_server->setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    // The URL belongs to this one server object, so it has to be set again for each test, after
    // the server is made and before makeView() builds a model.
    TestAccounts::pointS3At(m_server->url());
}

void TstContentView::cleanup()
{
    // Users go before what they use: the view holds a pointer to the model, and the model sends
    // its requests to the server. m_dialogs stays until the next makeView() replaces it.
    m_view.reset();
    m_model.reset();
    m_server.reset();
}

void TstContentView::makeView(std::shared_ptr<DialogPresenter> dialogs)
{
    // Made anew even when the caller passes a presenter of its own; its list of shown boxes then
    // simply stays empty.
    m_dialogs = std::make_shared<ScriptedDialogs>();
    // The sleeper is not kept, so no test here can advance it. A check must not depend on a delay
    // that runs through it.
    m_model = std::make_unique<AppModel>(std::make_shared<ManualSleeper>());
    // The view is built but not shown. Tests have to ask isVisibleTo() for its children, or call
    // show() themselves.
    m_view = std::make_unique<ContentView>(
        m_model.get(), testShellServices(dialogs ? dialogs : m_dialogs, nullptr, nullptr));
}

QString TstContentView::detailTitle() const
{
    // The detail may also be the welcome or the browser view. The title is then an empty string,
    // so a comparison with an expected title fails with a readable message and no null pointer is
    // followed.
    const auto *placeholder = qobject_cast<PlaceholderView *>(m_view->detail());
    return placeholder ? placeholder->title() : QString();
}

// Walks one view through its states: no account gives the welcome view, accounts without a
// selection give a placeholder, a selected bucket gives the browser, and removing both accounts
// leads back to the welcome view.
void TstContentView::detailFollowsTheModel()
{
    makeView();
    QVERIFY(qobject_cast<WelcomeView *>(m_view->detail()));

    // The tags and the ampersand in the name would show up changed if a label took the name for
    // rich text.
    const Account first = TestAccounts::make(QStringLiteral("<b>Work</b> & co"));
    const Account second = TestAccounts::make(QStringLiteral("Home"));
    m_model->accounts()->add(first, QStringLiteral("s"));
    m_model->accounts()->add(second, QStringLiteral("s"));
    QCOMPARE(detailTitle(), QStringLiteral("No Bucket Selected"));

    // One list loaded empty, the other not loaded yet.
    m_model->setBucketsByAccount({{first.id, {}}});
    QCOMPARE(detailTitle(), QStringLiteral("No Bucket Selected"));
    // An account without an entry counts as not loaded, which differs from an empty list. With
    // only the first account listed the title stays "No Bucket Selected"; once both are listed,
    // both empty, it becomes "No Buckets Yet".
    m_model->setBucketsByAccount({{first.id, {}}, {second.id, {}}});
    QCOMPARE(detailTitle(), QStringLiteral("No Buckets Yet"));
    const auto *noBuckets = qobject_cast<PlaceholderView *>(m_view->detail());
    // Neither account has a bucket here; the text and the button below speak of the first one.
    QCOMPARE(noBuckets->description(),
             QStringLiteral("\u201C<b>Work</b> & co\u201D is connected but has no buckets. Create "
                            "one to start uploading files."));
    // A QLabel guesses the format by default and would render the name in bold. Labels without
    // text are skipped, as their format does not matter.
    for (const QLabel *label : noBuckets->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(noBuckets->button()->text(), QStringLiteral("Create Bucket\u2026"));
    noBuckets->button()->click();
    // The click reaches the model as a sheet value for the first account. It is taken back on the
    // next line, so the remaining steps run without a sheet.
    QCOMPARE(m_model->sheet(), AppSheet::newBucket(first));
    m_model->setSheet(std::nullopt);

    // A single bucket in either account is enough to leave "No Buckets Yet".
    m_model->setBucketsByAccount({{first.id, {}}, {second.id, {Bucket{QStringLiteral("b"), {}}}}});
    QCOMPARE(detailTitle(), QStringLiteral("No Bucket Selected"));

    // The browser wins over every placeholder while a bucket is open.
    m_model->setBucketsByAccount({{first.id, {}}, {second.id, {}}});
    // Bucket "b" is in neither list at this point, so it is the selection alone that brings up the
    // browser.
    m_model->setSelection(BucketSelection{second.id, QStringLiteral("b")});
    QVERIFY(qobject_cast<BrowserView *>(m_view->detail()));
    m_model->setSelection(std::nullopt);
    QCOMPARE(detailTitle(), QStringLiteral("No Buckets Yet"));

    m_model->removeAccount(first);
    m_model->removeAccount(second);
    QVERIFY(qobject_cast<WelcomeView *>(m_view->detail()));
}

void TstContentView::transfersBarShowsWhileTransfersAreActive()
{
    makeView();
    // isVisible() would be false in any case, since the view itself is not shown. isVisibleTo()
    // asks whether the bar would show if the view did.
    QVERIFY(!m_view->transfersBar()->isVisibleTo(m_view.get()));
    // Atomic because the transfers read it while this thread goes on and later sets it.
    std::atomic<bool> release = false;
    // The job lasts until the test releases it or its transfer is cancelled. It has to poll the
    // stop token, or cancel() below could not end it, and it sleeps between looks so as not to
    // spin.
    const auto blocked = [&release](std::stop_token stop, const TransferManager::Progress &) {
        while (!release && !stop.stop_requested())
            QThread::msleep(5);
    };
    const std::shared_ptr<Transfer> first = m_model->transfers()->enqueue(
        Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 1, blocked);
    const std::shared_ptr<Transfer> second = m_model->transfers()->enqueue(
        Transfer::Kind::Download, QStringLiteral("c"), QStringLiteral("b/c"), 1, blocked);
    // Checked without waiting: both transfers have to count as active by the time enqueue()
    // returns.
    QVERIFY(m_view->transfersBar()->isVisibleTo(m_view.get()));

    // A cancelled one leaves the bar up while another is active; the last one's end hides it.
    second->cancel();
    QTRY_VERIFY(second->state().isFinished());
    QVERIFY(m_view->transfersBar()->isVisibleTo(m_view.get()));
    // Only the first job is still looping, so this ends the last active transfer.
    release = true;
    QTRY_VERIFY(first->state().isFinished());
    QVERIFY(!m_view->transfersBar()->isVisibleTo(m_view.get()));
}

// Pairs each sheet value with the class name of the dialog it should bring up. Plain string
// literals and the one QStringLiteral both fit the QString column, because Qt Test converts a
// const char pointer to QString.
void TstContentView::sheetRouterShowsEveryKind_data()
{
    QTest::addColumn<AppSheet>("sheet");
    QTest::addColumn<QString>("className");
    const Account account = TestAccounts::make(QStringLiteral("Work"));
    const BrowserItem item = BrowserItem::folder(QStringLiteral("a/"));
    // This row and the next lead to the same class. They differ in the account the sheet carries,
    // which the test compares with existing().
    QTest::newRow("connect") << AppSheet::connectAccount(std::nullopt) << "ConnectAccountSheet";
    QTest::newRow("edit") << AppSheet::connectAccount(account) << "ConnectAccountSheet";
    QTest::newRow("new bucket") << AppSheet::newBucket(account) << "NewBucketSheet";
    QTest::newRow("rename") << AppSheet::renameItem(item) << "RenameSheet";
    QTest::newRow("object info") << AppSheet::objectInfo(item) << "ObjectInfoSheet";
    QTest::newRow("bucket info") << AppSheet::bucketInfo(account, Bucket{QStringLiteral("b"), {}})
                                 << QStringLiteral("BucketInfoSheet");
    QTest::newRow("new folder") << AppSheet::newFolder() << "NewFolderSheet";
}

// Sets the sheet on the model and checks the dialog the view opens for it, then closes the dialog
// and checks that the model follows. The casts sort out the kinds: for a given row exactly one of
// them succeeds, so one block of further checks runs.
void TstContentView::sheetRouterShowsEveryKind()
{
    QFETCH(AppSheet, sheet);
    QFETCH(QString, className);
    makeView();
    m_model->setSheet(sheet);
    QVERIFY(m_view->sheet());
    QCOMPARE(QString::fromLatin1(m_view->sheet()->metaObject()->className()), className);
    // A dialog is a window of its own, so it can be visible although the view is not shown.
    QVERIFY(m_view->sheet()->isVisible());
    QCOMPARE(m_view->sheet()->windowModality(), Qt::WindowModal);
    // Both sides are empty in the "connect" row and hold the account in the "edit" row.
    if (auto *connect = qobject_cast<ConnectAccountSheet *>(m_view->sheet()))
        QCOMPARE(connect->existing(), sheet.account());
    // Dereferencing the account is fine here, as the row that leads to this dialog was made with
    // one.
    if (auto *newBucket = qobject_cast<NewBucketSheet *>(m_view->sheet()))
        QCOMPARE(newBucket->account(), *sheet.account());
    if (auto *rename = qobject_cast<RenameSheet *>(m_view->sheet())) {
        QCOMPARE(rename->item(), *sheet.item());
        // The router gives no name; the field opens with the item's.
        QCOMPARE(rename->name(), sheet.item()->name());
    }
    if (auto *info = qobject_cast<ObjectInfoSheet *>(m_view->sheet()))
        QCOMPARE(info->item(), *sheet.item());
    if (auto *bucketInfo = qobject_cast<BucketInfoSheet *>(m_view->sheet()))
        QCOMPARE(bucketInfo->bucket().name, sheet.bucket()->name);
    if (auto *newFolder = qobject_cast<NewFolderSheet *>(m_view->sheet()))
        QCOMPARE(newFolder->name(), QStringLiteral("untitled folder"));

    // The sheet closing itself clears the value.
    m_view->sheet()->reject();
    QCOMPARE(m_model->sheet(), std::nullopt);
    // No wait in between: once reject() has returned, the view must have let go of the dialog.
    QVERIFY(!m_view->sheet());
}

void TstContentView::sheetIsReplacedAndClosedByItsValue()
{
    makeView();
    m_model->setSheet(AppSheet::newFolder());
    // A guarded pointer, because the view may delete the replaced dialog at once, later or not at
    // all. The check below accepts a deleted dialog as well as a hidden one.
    QPointer<QDialog> first = m_view->sheet();
    m_model->setSheet(AppSheet::renameItem(BrowserItem::folder(QStringLiteral("a/"))));
    QVERIFY(qobject_cast<RenameSheet *>(m_view->sheet()));
    QVERIFY(!first || !first->isVisible());
    // The replaced sheet's closing did not clear the new value.
    QCOMPARE(m_model->sheet()->kind(), AppSheet::Kind::RenameItem);

    QPointer<QDialog> second = m_view->sheet();
    // The opposite direction from the router test: here the value goes first and the dialog has to
    // follow.
    m_model->setSheet(std::nullopt);
    QVERIFY(!m_view->sheet());
    QVERIFY(!second || !second->isVisible());
}

void TstContentView::confirmedDeletionDeletesAndFailureReachesTheAlert()
{
    makeView();
    const Account account = TestAccounts::make(QStringLiteral("Work"));
    m_model->accounts()->add(account, QStringLiteral("s"));
    // Queued before the confirmation, so that the first request, which is the deletion, gets the
    // 409 and not the fallback page.
    m_server->enqueue(FaultServer::Reply::status(
        409, S3Replies::error(QStringLiteral("BucketNotEmpty"),
                              QStringLiteral("The bucket you tried to delete is not empty"))));

    // Another bucket coming up while the box shows replaces the box: the answer is about the
    // bucket the box names.
    m_model->setConfirmDeleteBucket(
        AppModel::BucketDeletion{account, Bucket{QStringLiteral("other"), {}}});
    m_model->setConfirmDeleteBucket(
        AppModel::BucketDeletion{account, Bucket{QStringLiteral("media"), {}}});
    QVERIFY(m_dialogs->confirmationOpen());
    // shown() also keeps the replaced box: one entry for "other" and one for "media".
    QCOMPARE(m_dialogs->shown().size(), 2);
    const ScriptedDialogs::Box box = m_dialogs->shown().last();
    QCOMPARE(box.windowTitle, QStringLiteral("Cairnbox"));
    QCOMPARE(box.text, QStringLiteral("Delete bucket \u201Cmedia\u201D?"));
    QCOMPARE(box.informativeText,
             QStringLiteral("The bucket must be empty. This cannot be undone."));
    QCOMPARE(box.destructiveButton, QStringLiteral("Delete Bucket"));

    m_dialogs->answer(true);
    // The pending value goes away with the answer, before the request has finished; the alert
    // below has to be waited for.
    QCOMPARE(m_model->confirmDeleteBucket(), std::nullopt);
    QTRY_VERIFY(m_dialogs->alertOpen());
    // A single request for "/media" shows that the replaced question about "other" led to no
    // deletion.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().method, QByteArray("DELETE"));
    QCOMPARE(m_server->requests().first().target, QByteArray("/media"));
    QCOMPARE(m_dialogs->shown().last().windowTitle, QStringLiteral("Cairnbox"));
    // Only the beginning is fixed. What follows the colon is the text of the error, printed if the
    // check fails.
    QVERIFY2(m_dialogs->shown().last().text.startsWith(
                 QStringLiteral("Could not delete \u201Cmedia\u201D: ")),
             qPrintable(m_dialogs->shown().last().text));
    // Dismissing the box has to empty the value in the model too, or the same message would stay
    // pending.
    m_dialogs->dismissAlert();
    QCOMPARE(m_model->alertMessage(), std::nullopt);
}

void TstContentView::cancelledOrWithdrawnConfirmationDeletesNothing()
{
    makeView();
    const Account account = TestAccounts::make(QStringLiteral("Work"));
    m_model->accounts()->add(account, QStringLiteral("s"));
    m_model->setConfirmDeleteBucket(
        AppModel::BucketDeletion{account, Bucket{QStringLiteral("media"), {}}});
    m_dialogs->answer(false);
    QCOMPARE(m_model->confirmDeleteBucket(), std::nullopt);

    // The pending value withdrawn while the box is up closes the box.
    m_model->setConfirmDeleteBucket(
        AppModel::BucketDeletion{account, Bucket{QStringLiteral("media"), {}}});
    QVERIFY(m_dialogs->confirmationOpen());
    m_model->setConfirmDeleteBucket(std::nullopt);
    QVERIFY(!m_dialogs->confirmationOpen());
    // That something does not happen cannot be waited for, so a deletion started by mistake gets
    // 100 ms to reach the server before the requests are counted.
    QTest::qWait(100);
    QVERIFY(m_server->requests().isEmpty());
    // The two confirmations; neither the answer nor the withdrawal opened a box.
    QCOMPARE(m_dialogs->shown().size(), 2);
}

void TstContentView::alertFollowsItsMessage()
{
    makeView();
    m_model->setAlertMessage(QStringLiteral("first"));
    QVERIFY(m_dialogs->alertOpen());
    // A new message while one shows replaces the box; the replaced box clears nothing.
    m_model->setAlertMessage(QStringLiteral("second"));
    QCOMPARE(m_dialogs->shown().size(), 2);
    QCOMPARE(m_dialogs->shown().last().text, QStringLiteral("second"));
    QCOMPARE(m_model->alertMessage(), QStringLiteral("second"));
    m_model->setAlertMessage(std::nullopt);
    QVERIFY(!m_dialogs->alertOpen());
    // Withdrawing the message closes the box without opening another, so the count stays at two.
    QCOMPARE(m_dialogs->shown().size(), 2);
}

// Runs the two kinds of box through the real presenter, since the scripted one cannot show how a
// QMessageBox treats markup, buttons and the Escape key.
void TstContentView::realMessageBoxesShowPlainTextAndAnswer()
{
    makeView(std::make_shared<MessageBoxPresenter>());
    const Account account = TestAccounts::make(QStringLiteral("Work"));
    m_model->accounts()->add(account, QStringLiteral("s"));
    m_view->show();
    // A box that was closed may still be a child of the view for a while, so hidden ones are
    // passed over. Returns null while no box shows, which lets QTRY_VERIFY poll it.
    const auto openBox = [this]() -> QMessageBox * {
        for (QMessageBox *box : m_view->findChildren<QMessageBox *>()) {
            if (box->isVisible())
                return box;
        }
        return nullptr;
    };

    m_model->setConfirmDeleteBucket(
        AppModel::BucketDeletion{account, Bucket{QStringLiteral("<i>b</i>"), {}}});
    QTRY_VERIFY(openBox());
    QMessageBox *box = openBox();
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("Delete bucket \u201C<i>b</i>\u201D?"));
    QCOMPARE(box->buttons().size(), 2);
    // Cancel is both the default and the escape button, so a stray Return or Escape deletes
    // nothing.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_COMPARE(m_model->confirmDeleteBucket(), std::nullopt);
    // The first box has to be gone before the alert comes up, or openBox() could return the
    // confirmation in its place.
    QTRY_VERIFY(!openBox());

    m_model->setAlertMessage(QStringLiteral("<b>denied</b>"));
    QTRY_VERIFY(openBox());
    box = openBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Cairnbox"));
    QCOMPARE(box->text(), QStringLiteral("<b>denied</b>"));
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), QStringLiteral("OK"));
    box->buttons().first()->click();
    QCOMPARE(m_model->alertMessage(), std::nullopt);
}

// Provides a main() with a QApplication, which widgets need. The include after it is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstContentView)
#include "tst_contentview.moc"
