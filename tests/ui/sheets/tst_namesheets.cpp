/*
 * Drives the new folder and rename sheets with key presses and clicks, and checks which names
 * enable the confirm button, which part of the name starts out selected and how a long title is
 * cut. Every run, including each data row, gets its own harness and bucket from init(), and
 * cleanup() takes the sheet down before the harness. A sheet closes at once while the browser
 * model does the work afterwards, so the tests that change objects open the bucket first and then
 * poll its keys until the result appears.
 */
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/common/elidedlabel.h"
#include "ui/common/plaintext.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sheets/newfoldersheet.h"
#include "ui/sheets/renamesheet.h"
#include "ui/support/sheetharness.h"
#include "ui/support/uitesthome.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>

namespace {

// Asks the server anew on each call, so inside QTRY_VERIFY it sees changes as they land. It reads
// a single listing of at most 1000 keys and follows no further page, which is enough for the
// handful of objects these tests store.
QStringList keysOf(const R2Client &client, const QString &bucket)
{
    QStringList keys;
    for (const S3Object &object :
         client.listObjects(bucket, QString(), std::nullopt, std::nullopt, 1000).objects)
        keys.append(object.key);
    return keys;
}

// Enters text as a user would, through key events, so the field reports the edits and the sheet
// can update its button. Everything is selected first, so the input takes the place of the old
// text.
void replaceText(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty()) {
        // Typing an empty string sends no key at all and would leave the old name in place, so the
        // selection is deleted explicitly.
        QTest::keyClick(field, Qt::Key_Delete);
    } else if (text.contains(u'\t')) {
        // A tab key moves the focus; a tab reaches a field by pasting.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(field, text);
    }
}

// The tooltip the label shows where the pointer rests on it; empty when it shows none.
QString toolTipOf(QWidget *widget)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, widget->rect().center(),
                    widget->mapToGlobal(widget->rect().center()));
    // sendEvent() returns after the widget has handled the event, so the tooltip can be read right
    // away without waiting out a hover delay.
    QApplication::sendEvent(widget, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// The new folder and rename sheets: their name rules, and the names they hand the browser,
// which creates and renames on moto.
class TstNameSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newFolderNameRule_data();
    void newFolderNameRule();
    void newFolderIsCreatedInTheShownFolder();
    void typingReplacesTheSuggestedFolderName();
    void renameSelectsTheNameWithoutItsExtension_data();
    void renameSelectsTheNameWithoutItsExtension();
    void renameNameRule_data();
    void renameNameRule();
    void renamesAFileAndAFolder();
    void renameTitleCutsALongNameInTheMiddle_data();
    void renameTitleCutsALongNameInTheMiddle();

private:
    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    QString m_bucket;
    // Held as a QDialog because either kind of sheet goes in here. Setting a new one destroys the
    // one before. It is declared after m_rig, so it is destroyed first.
    std::unique_ptr<QDialog> m_sheet;
};

void TstNameSheets::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstNameSheets::init()
{
    m_home->clear();
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::Moto);
    // A new name for each run keeps keys left by an earlier test or row from satisfying a check on
    // the bucket's contents.
    m_bucket = TestServices::uniqueName(QStringLiteral("names"));
    m_rig->moto().createBucket(m_bucket);
}

void TstNameSheets::cleanup()
{
    // The sheet was given the browser model of the rig, so it must be gone before the rig is.
    m_sheet.reset();
    m_rig.reset();
}

// Spaces around the name are ignored before the rule applies: " .. " is refused like "..", and "
// photos " is accepted. What remains must not be empty, contain a slash or be exactly "." or "..",
// while "..." is an ordinary name.
void TstNameSheets::newFolderNameRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("spaces only") << "   " << false;
    QTest::newRow("tab only") << "\t" << false;
    QTest::newRow("slash in the middle") << "a/b" << false;
    QTest::newRow("slash at the end") << "a/" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("dot dot with spaces") << " .. " << false;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("plain") << "photos" << true;
    QTest::newRow("surrounding spaces") << "  photos " << true;
}

void TstNameSheets::newFolderNameRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    // The local pointer keeps the concrete type for its accessors, while m_sheet takes ownership
    // straight away, so a failed check that leaves the test early does not leak the sheet.
    auto *sheet = new NewFolderSheet(m_rig->model()->browser(), QStringLiteral("untitled folder"));
    m_sheet.reset(sheet);
    sheet->open();
    QCOMPARE(sheet->width(), NewFolderSheet::kWidth);
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("untitled folder"));
    // The suggestion is valid as it stands, so where a row expects a disabled button, it is the
    // typed text that disabled it.
    QVERIFY(sheet->createButton()->isEnabled());
    replaceText(sheet->nameField(), typed);
    QCOMPARE(sheet->createButton()->isEnabled(), enabled);
}

void TstNameSheets::newFolderIsCreatedInTheShownFolder()
{
    m_rig->moto().putObject(m_bucket, QStringLiteral("docs/"));
    m_rig->openBucket(m_bucket);
    m_rig->model()->browser()->navigate(QStringLiteral("docs/"));
    // The sheet is given no folder; the new one goes where the browser is. The browser must
    // therefore have arrived in "docs/" before the first sheet is confirmed.
    QTRY_VERIFY(!m_rig->model()->browser()->isLoading());

    // At once: the default name.
    auto *first = new NewFolderSheet(m_rig->model()->browser(), QStringLiteral("untitled folder"));
    m_sheet.reset(first);
    first->open();
    QTest::keyClick(first->nameField(), Qt::Key_Return);
    QVERIFY(!first->isVisible());
    // Then a typed one, handed over without its spaces.
    auto *second = new NewFolderSheet(m_rig->model()->browser(), QStringLiteral("untitled folder"));
    // This destroys the first sheet while its folder may still be on the way. The creation must
    // not depend on the sheet that asked for it, and the last check below waits for that folder as
    // well.
    m_sheet.reset(second);
    second->open();
    replaceText(second->nameField(), QStringLiteral("  2024 "));
    QTest::mouseClick(second->createButton(), Qt::LeftButton);
    QVERIFY(!second->isVisible());

    const std::unique_ptr<R2Client> client = m_rig->moto().client();
    // A folder is stored as a key ending in a slash: "  2024 " loses its spaces, goes under
    // "docs/" and becomes "docs/2024/".
    QTRY_VERIFY(keysOf(*client, m_bucket).contains(QStringLiteral("docs/2024/")));
    QTRY_VERIFY(keysOf(*client, m_bucket).contains(QStringLiteral("docs/untitled folder/")));
}

void TstNameSheets::typingReplacesTheSuggestedFolderName()
{
    auto *sheet = new NewFolderSheet(m_rig->model()->browser(), QStringLiteral("untitled folder"));
    m_sheet.reset(sheet);
    sheet->open();
    sheet->activateWindow();
    // A widget has focus only while its window is active, so hasFocus() below would fail if it
    // were read earlier.
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    QVERIFY(sheet->nameField()->hasFocus());
    QCOMPARE(sheet->nameField()->selectedText(), QStringLiteral("untitled folder"));
    // Typed directly and not through replaceText(), which would select the text itself and hide a
    // missing selection in the sheet.
    QTest::keyClicks(sheet->nameField(), QStringLiteral("New Stuff"));
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("New Stuff"));
}

// The selection ends before the last dot, so "backup.tar.gz" selects "backup.tar", and typing
// "new" gives "new.gz". The whole name is selected for a folder, for a name without a dot, and
// where the only dot comes first or last.
void TstNameSheets::renameSelectsTheNameWithoutItsExtension_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("afterTyping");
    QTest::newRow("file") << false << "report.pdf"
                          << "report"
                          << "new.pdf";
    QTest::newRow("two extensions") << false << "backup.tar.gz"
                                    << "backup.tar"
                                    << "new.gz";
    QTest::newRow("no extension") << false << "README"
                                  << "README"
                                  << "new";
    QTest::newRow("hidden name") << false << ".env"
                                 << ".env"
                                 << "new";
    QTest::newRow("ends with a dot") << false << "draft."
                                     << "draft."
                                     << "new";
    // U+0130 is one code unit that becomes two in lower case. Measuring the extension after
    // lowering it would end the selection at 3 - 2 - 1 = 0 instead of 1, and nothing would be
    // selected.
    QTest::newRow("an extension whose lower case is longer") << false << "x.\u0130"
                                                             << "x"
                                                             << "new.\u0130";
    QTest::newRow("folder with a dot") << true << "photos.2024"
                                       << "photos.2024"
                                       << "new";
}

void TstNameSheets::renameSelectsTheNameWithoutItsExtension()
{
    QFETCH(bool, folder);
    QFETCH(QString, name);
    QFETCH(QString, selected);
    QFETCH(QString, afterTyping);
    // The sheet must show only the last part of the key: "a/photos.2024/" and "a/photos.2024" both
    // give "photos.2024", without the parent folder or the closing slash.
    const BrowserItem item =
        folder ? BrowserItem::folder(QStringLiteral("a/") + name + u'/')
               : BrowserItem::file(S3Object{QStringLiteral("a/") + name, 3, std::nullopt, {}});
    auto *sheet = new RenameSheet(m_rig->model()->browser(), item, QString());
    m_sheet.reset(sheet);
    sheet->open();
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));
    QVERIFY(sheet->nameField()->hasFocus());
    QCOMPARE(sheet->nameField()->selectedText(), selected);
    QTest::keyClicks(sheet->nameField(), QStringLiteral("new"));
    QCOMPARE(sheet->nameField()->text(), afterTyping);
}

// The name as it already stands is refused, besides the names that are refused for a new folder.
// That comparison takes the text as typed: " report.pdf " differs from "report.pdf" by its spaces
// alone and still enables the button.
void TstNameSheets::renameNameRule_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("unchanged") << false << "report.pdf" << false;
    QTest::newRow("empty") << false << "" << false;
    QTest::newRow("spaces only") << false << "  " << false;
    QTest::newRow("slash") << false << "a/b.pdf" << false;
    QTest::newRow("dot") << false << "." << false;
    QTest::newRow("dot dot") << true << ".." << false;
    QTest::newRow("new name") << false << "summary.pdf" << true;
    QTest::newRow("only surrounding spaces differ") << false << " report.pdf " << true;
    QTest::newRow("folder, new name") << true << "archive" << true;
}

void TstNameSheets::renameNameRule()
{
    QFETCH(bool, folder);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    // File and folder share the name "report.pdf", so the checks on title and field hold for both,
    // and the note about folders is what tells them apart.
    const BrowserItem item =
        folder ? BrowserItem::folder(QStringLiteral("a/report.pdf/"))
               : BrowserItem::file(S3Object{QStringLiteral("a/report.pdf"), 3, std::nullopt, {}});
    auto *sheet = new RenameSheet(m_rig->model()->browser(), item, QString());
    m_sheet.reset(sheet);
    sheet->open();
    QCOMPARE(sheet->width(), RenameSheet::kWidth);
    QCOMPARE(sheet->title()->text(), QStringLiteral("Rename \u201Creport.pdf\u201D"));
    QCOMPARE(sheet->nameField()->text(), QStringLiteral("report.pdf"));
    // An unchanged name cannot be confirmed, so in the rows that expect an enabled button it is
    // the typing that enables it.
    QVERIFY(!sheet->renameButton()->isEnabled());
    QCOMPARE(sheet->folderNote()->isVisible(), folder);
    replaceText(sheet->nameField(), typed);
    QCOMPARE(sheet->renameButton()->isEnabled(), enabled);
}

void TstNameSheets::renamesAFileAndAFolder()
{
    m_rig->moto().putObject(m_bucket, QStringLiteral("notes.txt"), "hello");
    m_rig->moto().putObject(m_bucket, QStringLiteral("old/"));
    // A key inside the folder, beside its marker: renaming "old/" has to carry this along, which
    // is what the checks at the end look for.
    m_rig->moto().putObject(m_bucket, QStringLiteral("old/a.txt"), "a");
    m_rig->openBucket(m_bucket);
    const std::unique_ptr<R2Client> client = m_rig->moto().client();

    // A name that hides a direction override shows it in the title.
    const BrowserItem file = BrowserItem::file(S3Object{QStringLiteral("notes.txt"), 5, {}, {}});
    const BrowserItem tricky =
        BrowserItem::file(S3Object{QStringLiteral("evil\u202Etxt.exe"), 5, {}, {}});
    RenameSheet titled(m_rig->model()->browser(), tricky, QString());
    QCOMPARE(titled.title()->text(), QStringLiteral("Rename \u201Cevil\\u202Etxt.exe\u201D"));

    auto *renameFile = new RenameSheet(m_rig->model()->browser(), file, QString());
    m_sheet.reset(renameFile);
    renameFile->open();
    replaceText(renameFile->nameField(), QStringLiteral("renamed.txt "));
    QTest::keyClick(renameFile->nameField(), Qt::Key_Return);
    QVERIFY(!renameFile->isVisible());
    // S3 has no rename, so the new key appears and the old one goes in separate steps. Each is
    // polled for on its own, and the content is compared after both. The trailing space that was
    // typed must not end up in the key.
    QTRY_VERIFY(keysOf(*client, m_bucket).contains(QStringLiteral("renamed.txt")));
    QTRY_VERIFY(!keysOf(*client, m_bucket).contains(QStringLiteral("notes.txt")));
    QCOMPARE(m_rig->moto().getObject(m_bucket, QStringLiteral("renamed.txt")), QByteArray("hello"));

    auto *renameFolder = new RenameSheet(m_rig->model()->browser(),
                                         BrowserItem::folder(QStringLiteral("old/")), QString());
    m_sheet.reset(renameFolder);
    renameFolder->open();
    QVERIFY(renameFolder->folderNote()->isVisible());
    replaceText(renameFolder->nameField(), QStringLiteral("new"));
    QTest::mouseClick(renameFolder->renameButton(), Qt::LeftButton);
    QTRY_VERIFY(keysOf(*client, m_bucket).contains(QStringLiteral("new/a.txt")));
    QTRY_VERIFY(!keysOf(*client, m_bucket).contains(QStringLiteral("old/a.txt")));
}

void TstNameSheets::renameTitleCutsALongNameInTheMiddle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("fits") << QStringLiteral("report 2024.pdf") << false;
    // Eight times 17 characters plus 9 make 145, far wider than the sheet. The name begins with
    // "quar" and ends with ".pdf", the pieces the test expects on either side of the cut.
    QTest::newRow("150 characters")
        << QString(QStringLiteral("quarterly-report-")).repeated(8) + QStringLiteral("final.pdf")
        << true;
}

void TstNameSheets::renameTitleCutsALongNameInTheMiddle()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    const BrowserItem item = BrowserItem::file(S3Object{QStringLiteral("a/") + name, 3, {}, {}});
    auto *sheet = new RenameSheet(m_rig->model()->browser(), item, QString());
    m_sheet.reset(sheet);
    sheet->open();
    // The cut depends on the width the label really gets, so the text is read after the sheet has
    // been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->width(), RenameSheet::kWidth);
    ElidedLabel *title = sheet->title();
    // text() gives the title as displayed, with the ellipsis if it was cut, so the width and the
    // content can be checked on the same string.
    const QString shown = title->text();
    // One line within the sheet, the name's start and end kept around the cut.
    QVERIFY2(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width(),
             qPrintable(shown));
    QVERIFY2(title->geometry().right() < sheet->width(), qPrintable(shown));
    QCOMPARE(shown.contains(u'\u2026'), cut);
    if (cut) {
        QVERIFY2(shown.startsWith(QStringLiteral("Rename \u201C") + name.left(4)),
                 qPrintable(shown));
        QVERIFY2(shown.endsWith(name.right(4) + QStringLiteral("\u201D")), qPrintable(shown));
        // The tooltip gives the full name alone, without "Rename" and the quotes, and appears only
        // when the title was cut. In the other branch it must be empty, as there is nothing more
        // to tell.
        QCOMPARE(toolTipOf(title), plainToolTip(name));
    } else {
        QCOMPARE(shown, QStringLiteral("Rename \u201C") + name + QStringLiteral("\u201D"));
        QCOMPARE(toolTipOf(title), QString());
    }
    // The field still holds the whole name.
    QCOMPARE(sheet->nameField()->text(), name);
}

QTEST_MAIN(TstNameSheets)
#include "tst_namesheets.moc"
