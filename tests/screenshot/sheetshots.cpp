// Saves pictures of the welcome view and of every sheet, filled in the way a user would, into a
// folder: welcome.png, connect-*.png (connect-unsaved.png: the account file cannot be written),
// newbucket.png, bucketinfo.png, ...
//   sheetshots OUTPUT-FOLDER      (scripts/screenshot.sh sheets)
#include "core/accounts/accountstore.h"
#include "core/s3/s3object.h"
#include "screenshot/shotsupport.h"
#include "support/motofixture.h"
#include "support/readonlyfolder.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/contentview.h"
#include "ui/model/appmodel.h"
#include "ui/onboarding/cloudflareform.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/onboarding/manualform.h"
#include "ui/sheets/bucketinfosheet.h"
#include "ui/sheets/newbucketsheet.h"
#include "ui/sheets/objectinfosheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace {

// Filled once in main() from Shots::start(), ahead of the first save(). A default QDir is the
// current directory, so a picture saved before that would land there.
QDir g_folder;

// `name` comes without its ending. The 400 ms settle first lets the change just made reach the
// screen. A picture that cannot be written ends the program at once with code 1; std::exit() does
// not unwind main(), so the destructors of its locals do not run.
void save(QWidget *widget, const QString &name)
{
    Shots::settle();
    if (!Shots::saveWidget(widget, g_folder, name + QStringLiteral(".png")))
        std::exit(1);
}

// Sends the text key by key, because setText() would not emit QLineEdit's textEdited(). The keys
// go in at the cursor and do not clear what the field already holds.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

// Settles before asking, so that a sheet just requested with setSheet() has had time to open. Call
// it again after each setSheet().
QDialog *sheetOf(CairnboxApp &app)
{
    Shots::settle();
    return app.contentView()->sheet();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    g_folder = Shots::start();

    // Declared before `app` and so destroyed after it: the fixture outlives the application that
    // talks to it.
    MotoFixture moto;
    moto.createBucket(QStringLiteral("photos"));
    // With the 5 bytes of notes.txt, the bucket holds two objects and 4205 bytes for the count
    // further down.
    moto.putObject(QStringLiteral("photos"), QStringLiteral("2024/beach.jpg"),
                   QByteArray(4200, 'j'));
    moto.putObject(QStringLiteral("photos"), QStringLiteral("2024/notes.txt"), "hello");
    Shots::useServer(moto.url());

    // Created after useServer(), which has to be in place before a client is made. `work` is added
    // only after the welcome picture, which needs an application without accounts.
    CairnboxApp app;
    app.show();
    save(app.mainWindow(), QStringLiteral("welcome"));
    AppModel *model = app.model();

    model->setSheet(AppSheet::connectAccount(std::nullopt));
    auto *connect = qobject_cast<ConnectAccountSheet *>(sheetOf(app));
    save(connect, QStringLiteral("connect-new-signin"));
    type(connect->cloudflareForm()->tokenField(),
         QStringLiteral("0123456789abcdef0123456789abcdef"));
    // A whole endpoint address: the account ID as the first host label, `eu` as the jurisdiction,
    // then a path. Ctrl+V hands it to the field as one paste, not as single keys.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("https://0123456789abcdef0123456789abcdef.eu.r2.cloudflarestorage.com/x"));
    connect->cloudflareForm()->accountField()->setFocus();
    QTest::keyClick(connect->cloudflareForm()->accountField(), Qt::Key_V, Qt::ControlModifier);
    save(connect, QStringLiteral("connect-new-signin-filled"));
    // `z` is not a hexadecimal digit, so these two keys spoil the account ID and bring up the
    // warnings.
    type(connect->cloudflareForm()->accountField(), QStringLiteral("zz"));
    save(connect, QStringLiteral("connect-new-signin-warnings"));
    QTest::mouseClick(connect->manualMethod(), Qt::LeftButton);
    type(connect->manualForm()->nameField(), QStringLiteral("Work"));
    type(connect->manualForm()->accessKeyField(), QStringLiteral("AKIDEXAMPLE0123456789"));
    type(connect->manualForm()->secretField(),
         QStringLiteral("Rk2_tokenValue-0123456789abcdefghijKLMNO"));
    save(connect, QStringLiteral("connect-new-s3keys"));
    model->setSheet(std::nullopt);

    const Account work = Shots::work(R2Jurisdiction::Eu);
    // Added through the running application's own store, since the selection made later refers to
    // this account by `work.id` alone.
    model->accounts()->add(work, QStringLiteral("screenshot-secret"));
    model->setSheet(AppSheet::connectAccount(work));
    auto *edit = qobject_cast<ConnectAccountSheet *>(sheetOf(app));
    QTest::mouseClick(edit->testButton(), Qt::LeftButton);
    // The answer to the test comes through the event loop. With the settle in save() it has about
    // 1900 ms; a slower one would miss the picture.
    Shots::settle(1500);
    save(edit, QStringLiteral("connect-edit"));
    model->setSheet(std::nullopt);

    model->setSheet(AppSheet::newBucket(work));
    auto *newBucket = qobject_cast<NewBucketSheet *>(sheetOf(app));
    type(newBucket->nameField(), QStringLiteral("my-new-bucket"));
    save(newBucket, QStringLiteral("newbucket"));
    model->setSheet(std::nullopt);

    // The creation date is fixed by hand, so the picture does not change with the time of the run.
    model->setSheet(
        AppSheet::bucketInfo(work, Bucket{QStringLiteral("photos"),
                                          QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC)}));
    auto *info = qobject_cast<BucketInfoSheet *>(sheetOf(app));
    Shots::settle(1000);
    save(info, QStringLiteral("bucketinfo"));
    QTest::mouseClick(info->calculateButton(), Qt::LeftButton);
    Shots::settle(1500);
    save(info, QStringLiteral("bucketinfo-counted"));
    model->setSheet(std::nullopt);

    // The sheets of the browser: a bucket is open.
    model->setSelection(BucketSelection{work.id, QStringLiteral("photos")});
    // Time for the bucket's listing to arrive. newFolder() and renameItem() are given no account
    // or bucket, so this selection has to be in place before them.
    Shots::settle(1500);
    model->setSheet(AppSheet::newFolder());
    save(sheetOf(app), QStringLiteral("newfolder"));
    model->setSheet(std::nullopt);
    model->setSheet(AppSheet::renameItem(
        BrowserItem::file(S3Object{QStringLiteral("2024/beach.jpg"), 4200, std::nullopt, {}})));
    save(sheetOf(app), QStringLiteral("rename-file"));
    model->setSheet(std::nullopt);
    model->setSheet(AppSheet::renameItem(BrowserItem::folder(QStringLiteral("2024/"))));
    save(sheetOf(app), QStringLiteral("rename-folder"));
    model->setSheet(std::nullopt);
    // Long names are cut in the middle; the whole name is the tooltip.
    const QString longName =
        QString(QStringLiteral("quarterly-report-")).repeated(8) + QStringLiteral("final.pdf");
    // The name has 8 × 17 + 9 = 145 characters. The object exists only here; it was never put on
    // the server.
    const BrowserItem longFile =
        BrowserItem::file(S3Object{QStringLiteral("2024/") + longName, 4200, std::nullopt, {}});
    model->setSheet(AppSheet::renameItem(longFile));
    save(sheetOf(app), QStringLiteral("rename-long-name"));
    model->setSheet(std::nullopt);
    model->setSheet(AppSheet::objectInfo(longFile));
    Shots::settle(1000);
    save(sheetOf(app), QStringLiteral("objectinfo-long-name"));
    model->setSheet(std::nullopt);

    const BrowserItem beach = BrowserItem::file(S3Object{
        QStringLiteral("2024/beach.jpg"), 4200, QDateTime(QDate(2024, 6, 1), QTime(9, 15), Qt::UTC),
        QStringLiteral("9f620878e06d28774406017480a59fd4")});
    model->setSheet(AppSheet::objectInfo(beach));
    auto *objectInfo = qobject_cast<ObjectInfoSheet *>(sheetOf(app));
    Shots::settle(1000);
    save(objectInfo, QStringLiteral("objectinfo"));
    QTest::mouseClick(objectInfo->copyButton(), Qt::LeftButton);
    // Taken after only the 400 ms settle in save(), while the sheet still shows the result of the
    // click.
    save(objectInfo, QStringLiteral("objectinfo-copied"));
    model->setSheet(std::nullopt);
    model->setSheet(AppSheet::objectInfo(BrowserItem::folder(QStringLiteral("2024/"))));
    save(sheetOf(app), QStringLiteral("objectinfo-folder"));
    model->setSheet(std::nullopt);

    // The data folder takes no file: the sheet says the list could not be saved and stays.
    const ReadOnlyFolder data(QFileInfo(AccountStore::storagePath()).path());
    // `data` stays in force until main() returns, so steps that need to store something belong
    // above it.
    model->setSheet(AppSheet::connectAccount(std::nullopt));
    auto *unsaved = qobject_cast<ConnectAccountSheet *>(sheetOf(app));
    QTest::mouseClick(unsaved->manualMethod(), Qt::LeftButton);
    type(unsaved->manualForm()->nameField(), QStringLiteral("Archive"));
    type(unsaved->manualForm()->accountField(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    type(unsaved->manualForm()->accessKeyField(), QStringLiteral("AKIDARCHIVE0123456789"));
    type(unsaved->manualForm()->secretField(), QStringLiteral("archive-secret"));
    // The save fails, which keeps the sheet open; the next line still uses `unsaved` and depends
    // on that.
    QTest::mouseClick(unsaved->saveButton(), Qt::LeftButton);
    save(unsaved, QStringLiteral("connect-unsaved"));
    model->setSheet(std::nullopt);
    // Reached only when every picture was written, since save() exits on the first failure.
    return 0;
}
