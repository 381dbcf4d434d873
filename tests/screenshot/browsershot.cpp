// Saves pictures of the bucket browser the way a user sees it, one after another: list, icons
// and tree mode, a context menu, the delete confirmation, the message bar and the preview window.
// The bucket lives in the local moto server; the app talks to it through the seam.
//   browsershot OUTPUT-FOLDER      (scripts/screenshot.sh browser)
#include "screenshot/shotsupport.h"
#include "support/motofixture.h"
#include "ui/app/cairnboxapp.h"
#include "ui/browser/browsertoolbar.h"
#include "ui/browser/browserview.h"
#include "ui/browser/iconsgrid.h"
#include "ui/browser/listingadapter.h"
#include "ui/browser/listingarea.h"
#include "ui/browser/listingtable.h"
#include "ui/browser/messagebar.h"
#include "ui/browser/previewwindow.h"
#include "ui/common/placeholderview.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Encodes a 320 x 200 picture of one colour with a white disc in memory, so the previews have real
// image data without files on disk.
QByteArray pngOf(const QColor &color)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(160, 100), 60, 60);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Makes a one-page document in memory. QPdfWriter counts in 1200 dots per inch by default, so the
// heading at (600, 1200) starts half an inch in and one inch down from the corner of the printable
// area.
QByteArray pdf()
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.drawText(QPointF(600, 1200), QStringLiteral("Quarterly report"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(QPointF(600, 2000), QStringLiteral("Revenue grew in every region."));
    // Ending the painter writes the rest of the document into the buffer; before that, the bytes
    // are not a complete PDF.
    painter.end();
    return data;
}

} // namespace

// Fills the bucket, stores the account, starts the app and then hands over a list of steps, most
// of which either change the window or photograph it. The order matters, because each step starts
// from what the earlier ones left open, selected or listed. The steps capture these locals by
// reference, which works because main() stays in runSteps() while they run.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QDir output = Shots::start();

    // Declared before the app and so destroyed after it: the server is there for as long as the
    // app may ask it for something.
    MotoFixture moto;
    const QString bucket = QStringLiteral("media");
    moto.createBucket(bucket);
    moto.createBucket(QStringLiteral("backups"));
    moto.putObject(bucket, QStringLiteral("photos/2024/beach.png"), pngOf(QColor(30, 120, 200)));
    moto.putObject(bucket, QStringLiteral("photos/2024/forest.png"), pngOf(QColor(40, 140, 60)));
    // Filler bytes that only give the key a size; no step opens this file.
    moto.putObject(bucket, QStringLiteral("photos/portrait.jpg"), QByteArray(48000, 'j'));
    moto.putObject(bucket, QStringLiteral("documents/report-q3.pdf"), pdf());
    moto.putObject(bucket, QStringLiteral("documents/notes.txt"), "Meeting notes\n");
    // Qt reads an ampersand in menu and button texts as the mark of a shortcut letter, so this
    // name is a special case for display.
    moto.putObject(bucket, QStringLiteral("R&D/plan.md"), "# Plan\n");
    moto.putObject(bucket, QStringLiteral("sunset.png"), pngOf(QColor(230, 120, 40)));
    moto.putObject(bucket, QStringLiteral("budget 2025.xlsx"), QByteArray(23000, 'x'));
    moto.putObject(bucket,
                   QStringLiteral("a very long file name that needs to be cut in the "
                                  "middle when it does not fit.txt"),
                   "long");
    moto.putObject(bucket, QStringLiteral("archive.zip"), QByteArray(3200000, 'z'));
    moto.putObject(bucket, QStringLiteral("song.mp3"), QByteArray(5400000, 'm'));
    moto.putObject(bucket, QStringLiteral("README"), "Read me\n");
    moto.putObject(bucket, QStringLiteral("thumb_0001.gif"), pngOf(QColor(200, 60, 90)));
    // 8 + 120 + 6 = 134 characters. Used as folder and as file name it makes a key of 134 + 1 +
    // 134 + 4 = 273, which is within the 1024 bytes S3 allows.
    const QString longName =
        QStringLiteral("exports_") + QString(120, QLatin1Char('x')) + QStringLiteral("_final");
    moto.putObject(bucket, longName + QStringLiteral("/") + longName + QStringLiteral(".csv"),
                   "a,b\n");
    // A folder of many files, to scroll in.
    for (int i = 0; i < 120; ++i)
        moto.putObject(bucket,
                       QStringLiteral("frames/frame-%1.png").arg(i, 3, 10, QLatin1Char('0')), "f");
    // A file of the home folder to type the path of in the upload panel.
    QDir().mkpath(QDir::home().filePath(QStringLiteral("Documents")));
    // Opening a file for writing does not create its folder, hence the mkpath() before it.
    QFile hello(QDir::home().filePath(QStringLiteral("Documents/hello.txt")));
    hello.open(QIODevice::WriteOnly);
    hello.write("hello\n");
    hello.close();
    Shots::useServer(moto.url());
    const Account work = Shots::work();
    // Stored before the app is built; the selections below refer to this account by its id.
    Shots::store(work);

    CairnboxApp app;
    app.mainWindow()->resize(1100, 680);
    app.show();
    BrowserModel *browser = app.model()->browser();
    app.model()->setSelection(BucketSelection{work.id, bucket});
    // Looks the view up again at each call, so no step holds on to a view from an earlier
    // selection. It gives null when there is none, and the steps use the result directly, so a
    // bucket has to be selected by then.
    const auto view = [&] {
        return app.mainWindow()->findChild<BrowserView *>();
    };
    // exit(1) asks the event loop to stop with that code; the step that called it still runs to
    // its end.
    const auto shoot = [&](const QString &name) {
        if (!Shots::saveScreen(output, name))
            QApplication::exit(1);
    };

    // Each step runs once the previous one has had time to show.
    QList<std::function<void()>> steps{
        [&] { browser->setSelection({QStringLiteral("sunset.png")}); },
        [&] { shoot(QStringLiteral("browser-list.png")); },
        [&] {
            // The tree at the smallest size the window allows, where the columns and the toolbar
            // have the least room.
            app.mainWindow()->resize(app.mainWindow()->minimumSize());
            app.model()->browser()->setViewMode(BrowserViewMode::Tree);
        },
        [&] { shoot(QStringLiteral("browser-minimum.png")); },
        [&] {
            // Restores list mode and the usual size, as the next step looks for its row in the
            // table.
            app.model()->browser()->setViewMode(BrowserViewMode::List);
            app.mainWindow()->resize(1100, 680);
        },
        [&] {
            // A right click, as the user makes it.
            ListingTable *table = view()->table();
            // Looked up by key, so the step does not depend on how the rows are sorted. A folder's
            // key ends in a slash.
            const int row = table->adapter()->rowOfKey(QStringLiteral("documents/"));
            const QPointF at = table->visualRect(table->adapter()->index(row, 0)).center();
            // visualRect() is in viewport coordinates, so the event has to go to the viewport;
            // sent to the table itself, the position would be off by the header.
            QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &press);
        },
        [&] { shoot(QStringLiteral("browser-menu.png")); },
        [&] {
            // An open popup keeps mouse and keyboard to itself and would also show in the
            // following pictures.
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
            browser->setViewMode(BrowserViewMode::Icons);
        },
        [&] { shoot(QStringLiteral("browser-icons.png")); },
        [&] {
            // The pointer resting on the view picker's icons segment.
            QToolButton *icons = nullptr;
            // Finds the segment by its default action and not by position or text. One button has
            // to match, since its rectangle is needed next.
            for (QToolButton *button : view()->toolbar()->findChildren<QToolButton *>())
                if (button->defaultAction() == view()->toolbar()->iconsAction())
                    icons = button;
            const QPoint at = icons->rect().center();
            // Sent directly, the event asks for the tooltip at once, without moving the real
            // pointer or waiting for the hover delay.
            QHelpEvent help(QEvent::ToolTip, at, icons->mapToGlobal(at));
            QApplication::sendEvent(icons, &help);
        },
        [&] { shoot(QStringLiteral("browser-view-picker-tooltip.png")); },
        [&] { browser->setViewMode(BrowserViewMode::Tree); },
        [&] { shoot(QStringLiteral("browser-tree.png")); },
        [&] {
            browser->setViewMode(BrowserViewMode::List);
            // Going into a folder gives the history a place to go back to, which a later step then
            // does.
            browser->navigate(QStringLiteral("documents/"));
        },
        // Back can be used, Forward cannot.
        [&] { shoot(QStringLiteral("browser-folder.png")); },
        [&] { browser->goBack(); },
        [&] {
            browser->setViewMode(BrowserViewMode::List);
            // These keys lie at the top of the bucket, so the step that goes back comes first and
            // gets time to list it. The delete action then works on this selection.
            browser->setSelection({QStringLiteral("sunset.png"), QStringLiteral("README")});
            view()->toolbar()->deleteAction()->trigger();
        },
        [&] { shoot(QStringLiteral("browser-delete.png")); },
        [&] {
            // Closed without confirming, because sunset.png is needed again for the preview.
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
            // No object was stored under this key, so the preview has nothing to fetch and the
            // failure ends up in the message bar. The item is built as a folder and then marked as
            // a file.
            BrowserItem gone = BrowserItem::folder(QStringLiteral("photos/missing.png"));
            gone.isFolder = false;
            browser->quickLook(gone);
        },
        [&] { shoot(QStringLiteral("browser-message.png")); },
        [&] {
            const ListingTable *table = view()->table();
            // Unlike the missing file, this item comes from its row and carries what the listing
            // knows about it. That needs the top of the bucket to be the folder shown.
            browser->quickLook(
                table->adapter()->itemAt(table->adapter()->rowOfKey(QStringLiteral("sunset.png"))));
        },
        [&] { shoot(QStringLiteral("browser-preview.png")); },
        [&] {
            // The report lies in documents/, which is not the folder listed now, so there is no
            // row to take the item from and it is built by hand.
            BrowserItem report = BrowserItem::folder(QStringLiteral("documents/report-q3.pdf"));
            report.isFolder = false;
            browser->quickLook(report);
        },
        [&] { shoot(QStringLiteral("browser-preview-pdf.png")); },
        [&] {
            const ListingTable *table = view()->table();
            // The content is filler under an archive name, so the window has no picture to show,
            // but its open button can still be used.
            browser->quickLook(table->adapter()->itemAt(
                table->adapter()->rowOfKey(QStringLiteral("archive.zip"))));
        },
        [&] {
            // No application for the type on this desktop: the alert names the file.
            if (auto *preview = view()->findChild<PreviewWindow *>())
                preview->openButton()->click();
        },
        [&] { shoot(QStringLiteral("browser-open-no-application.png")); },
        [&] {
            // The alert is modal and blocks the windows behind it, so it has to go before the
            // preview can be brought forward.
            if (QWidget *alert = QApplication::activeModalWidget())
                alert->close();
            // In front again, for the next step to close.
            if (auto *preview = view()->findChild<PreviewWindow *>())
                preview->activateWindow();
        },
        [&] {
            // Closes the preview that the step before activated. The comparison keeps the main
            // window open if that one is in front instead.
            if (QWidget *preview = QApplication::activeWindow(); preview != app.mainWindow())
                preview->close();
            // This bucket was created without any objects, so it shows the empty state.
            app.model()->setSelection(BucketSelection{work.id, QStringLiteral("backups")});
        },
        [&] { shoot(QStringLiteral("browser-empty.png")); },
        [&] {
            app.model()->setSelection(BucketSelection{work.id, bucket});
            app.mainWindow()->resize(1260, 760);
        },
        [&] { shoot(QStringLiteral("browser-wide.png")); },
        [&] {
            view()->toolbar()->filterField()->setFocus();
            // One letter that leaves several names, sunset.png and song.mp3 among them.
            view()->toolbar()->filterField()->setText(QStringLiteral("s"));
        },
        [&] { shoot(QStringLiteral("browser-filter-focus.png")); },
        [&] {
            // The filter is emptied first so that it does not carry over into the pictures that
            // follow.
            view()->toolbar()->filterField()->clear();
            app.mainWindow()->resize(app.mainWindow()->minimumSize());
            // Another key that does not exist, this time 134 + 1 + 8 + 134 + 4 = 281 characters
            // long, at the smallest window size: the bar has to cope with a name far wider than
            // itself.
            BrowserItem gone = BrowserItem::folder(longName + QStringLiteral("/missing-") +
                                                   longName + QStringLiteral(".csv"));
            gone.isFolder = false;
            browser->quickLook(gone);
        },
        [&] {
            // A failure text naming a long key, as a failed batch deletion words it.
            view()->messageBar()->setText(QStringLiteral("Could not delete 1 item. \u201C") +
                                          longName + QStringLiteral("/") + longName +
                                          QStringLiteral(".csv\u201D: AccessDenied"));
        },
        [&] { shoot(QStringLiteral("browser-long-message.png")); },
        [&] {
            // Takes the message away first, so the next picture shows the long path without the
            // bar.
            browser->clearErrorMessage();
            // A single folder level of 134 characters, so the path cannot be shortened by leaving
            // out levels between.
            browser->navigate(longName + QStringLiteral("/"));
        },
        [&] { shoot(QStringLiteral("browser-long-path.png")); },
        [&] { browser->uploadPanel(); },
        [&] { shoot(QStringLiteral("upload-panel.png")); },
        [&] {
            // A path to a file in another folder, typed: "Upload" takes it.
            auto *name = QApplication::activeModalWidget()->findChild<QLineEdit *>(
                QStringLiteral("fileNameEdit"));
            // The panel has to be the active modal widget by now, because the field is looked up
            // in it by object name.
            name->setFocus();
            // Typed key by key, so the completion reacts as it does for a user; setText() would
            // skip those key events.
            QTest::keyClicks(name, QStringLiteral("~/Documents/hello.txt"));
        },
        [&] { shoot(QStringLiteral("upload-panel-typed-path.png")); },
        [&] {
            // Return goes into a typed folder; the completion does not come back.
            auto *name = QApplication::activeModalWidget()->findChild<QLineEdit *>(
                QStringLiteral("fileNameEdit"));
            // Removes the path typed in the step before, which would otherwise stay in front of
            // the new one.
            name->clear();
            QTest::keyClicks(name, QStringLiteral("~/Documents"));
            // Return is sent on its own after the text. The path names the folder made at the
            // start, so there is one to go into.
            QTest::keyClick(name, Qt::Key_Return);
        },
        [&] { shoot(QStringLiteral("upload-panel-entered-folder.png")); },
        [&] {
            if (QWidget *panel = QApplication::activeModalWidget())
                panel->close();
            // No bucket of this name was created, so the listing fails and the area shows its
            // error placeholder.
            app.model()->setSelection(BucketSelection{work.id, QStringLiteral("missing")});
        },
        [&] { shoot(QStringLiteral("browser-could-not-load.png")); },
        [&] {
            // A server's long explanation, as some gateways word a refusal.
            auto *status = qobject_cast<PlaceholderView *>(view()->listingArea()->status());
            QString text = QStringLiteral(
                "AccessDenied: The request was refused by the gateway in front of the bucket. ");
            // The nine sentences are numbered and a closing line follows, so the picture tells how
            // much of the text can be seen.
            for (int sentence = 1; sentence <= 9; ++sentence) {
                text += QStringLiteral("Reason ") + QString::number(sentence) +
                        QStringLiteral(": the policy attached to this token does not allow "
                                       "listing objects under this prefix. ");
            }
            status->setDescription(text + QStringLiteral("End of message."));
        },
        [&] { shoot(QStringLiteral("browser-could-not-load-long.png")); },
        [&] {
            app.mainWindow()->resize(1100, 680);
            // Selects the bucket that exists again. The folder is opened in a step of its own,
            // once this listing has had time to arrive.
            app.model()->setSelection(BucketSelection{work.id, bucket});
        },
        [&] { browser->navigate(QStringLiteral("frames/")); },
        [&] {
            // Far down the folder, a file picked, then the filter used and emptied with Escape.
            ListingTable *table = view()->table();
            // The keys below move the current row, and later pictures show the table with it.
            table->setFocus();
            // The first key only makes the top row the current one.
            QTest::keyClick(table, Qt::Key_Home);
            QTest::keyClick(table, Qt::Key_End);
            // With the 120 files in name order, End stands on frame-119.png and 30 steps up lead
            // to row 119 - 30 = 89, which is frame-089.png.
            for (int i = 0; i < 30; ++i)
                QTest::keyClick(table, Qt::Key_Up);
            QLineEdit *filter = view()->toolbar()->filterField();
            filter->setFocus();
            // Leaves the file that was just picked. The filter is emptied two steps later, and the
            // last picture then shows where in the full list the table stands.
            QTest::keyClicks(filter, QStringLiteral("089"));
        },
        [&] { shoot(QStringLiteral("browser-filtered-far-down.png")); },
        [&] { QTest::keyClick(view()->toolbar()->filterField(), Qt::Key_Escape); },
        [&] { shoot(QStringLiteral("browser-filter-emptied.png")); },
    };
    // Long enough for the listing (and then each step) to arrive and be drawn.
    return Shots::runSteps(steps, 2500, 1200);
}
