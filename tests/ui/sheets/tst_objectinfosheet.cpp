/*
 * Opens an ObjectInfoSheet for folders and files and checks the values it shows, the content type
 * it fetches with a HEAD request, the signed link it copies, and what closing it stops. Unlike the
 * home, the SheetHarness is built inside each test, because some need a FaultServer with scripted
 * replies and others moto. Each test sets up its server, opens a bucket through the harness, and
 * then calls openSheet(), which passes the harness's browser model and services to the sheet.
 * cleanup() therefore destroys the sheet before the harness.
 */
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/common/elidedlabel.h"
#include "ui/common/formatters.h"
#include "ui/common/plaintext.h"
#include "ui/common/wrappedtext.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/sheets/objectinfosheet.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/s3replies.h"
#include "ui/support/sheetharness.h"
#include "ui/support/uitesthome.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QUrlQuery>

#include <memory>

Q_DECLARE_METATYPE(BrowserItem)

class TstObjectInfoSheet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void contentTypeFromTheHead();
    void copiesALinkForEachLifetime_data();
    void copiesALinkForEachLifetime();
    void copiedShowsForTwoSecondsAlsoAfterClosing();
    void closingEndsTheHeadRequest();
    void longNameIsCutInTheMiddle();

private:
    // m_rig must be set and a bucket opened before the call. The sheet belongs to m_sheet, and the
    // returned pointer is good until that is reset.
    ObjectInfoSheet *openSheet(const BrowserItem &item);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<SheetHarness> m_rig;
    std::unique_ptr<ObjectInfoSheet> m_sheet;
};

void TstObjectInfoSheet::initTestCase()
{
    // Code that uses the default locale would otherwise format sizes and dates by the settings of
    // the machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_home = std::make_unique<UiTestHome>();
}

void TstObjectInfoSheet::init()
{
    m_home->clear();
}

void TstObjectInfoSheet::cleanup()
{
    m_sheet.reset();
    m_rig.reset();
}

ObjectInfoSheet *TstObjectInfoSheet::openSheet(const BrowserItem &item)
{
    m_sheet = std::make_unique<ObjectInfoSheet>(m_rig->model()->browser(), m_rig->services(), item);
    m_sheet->open();
    return m_sheet.get();
}

// The list "shown" names the rows that must have a value; the others must be empty. The last row
// has size 0 and still expects "Size", since zero is a real size, while a missing date or tag
// leaves its row out. No row expects "Content Type", because rows() makes the HEAD fail.
void TstObjectInfoSheet::rows_data()
{
    QTest::addColumn<BrowserItem>("item");
    QTest::addColumn<QStringList>("shown");
    const QDateTime modified(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC);
    QTest::newRow("folder") << BrowserItem::folder(QStringLiteral("photos/2024/"))
                            << QStringList{QStringLiteral("Key")};
    QTest::newRow("file") << BrowserItem::file(S3Object{QStringLiteral("a/b.txt"), 1234, modified,
                                                        QStringLiteral("abc123")})
                          << QStringList{QStringLiteral("Key"), QStringLiteral("Size"),
                                         QStringLiteral("Modified"), QStringLiteral("ETag")};
    QTest::newRow("no date, no tag")
        << BrowserItem::file(S3Object{QStringLiteral("b.bin"), 0, std::nullopt, QString()})
        << QStringList{QStringLiteral("Key"), QStringLiteral("Size")};
}

void TstObjectInfoSheet::rows()
{
    QFETCH(BrowserItem, item);
    QFETCH(QStringList, shown);
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    // Every request gets a 404, the bucket's listing as well as the sheet's HEAD. The sheet then
    // shows just what the item itself carries.
    server.setFallback(FaultServer::Reply::status(404));
    m_rig->openBucket(QStringLiteral("b"));
    // Opening the bucket may already have sent requests, so the check below counts only the growth
    // from here.
    const qsizetype listed = server.requests().size();
    ObjectInfoSheet *sheet = openSheet(item);
    QCOMPARE(sheet->width(), ObjectInfoSheet::kWidth);
    // Goes through all five labels, so a row that should be absent is checked as strictly as one
    // that should be there.
    for (const QString &label :
         {QStringLiteral("Key"), QStringLiteral("Size"), QStringLiteral("Modified"),
          QStringLiteral("ETag"), QStringLiteral("Content Type")})
        QCOMPARE(!sheet->value(label).isEmpty(), shown.contains(label));
    QCOMPARE(sheet->value(QStringLiteral("Key")), item.key);
    if (shown.contains(QStringLiteral("Size")))
        QCOMPARE(sheet->value(QStringLiteral("Size")), Formatters::byteCount(item.size));
    if (shown.contains(QStringLiteral("Modified")))
        QCOMPARE(sheet->value(QStringLiteral("Modified")), Formatters::date(*item.modified));
    // A folder has no link section and asks for no head; a file's head failed quietly.
    QCOMPARE(sheet->copyButton() != nullptr, !item.isFolder);
    // That a folder sends nothing cannot be polled for, so the test gives a request a fixed time
    // to turn up.
    QTest::qWait(200);
    QCOMPARE(server.requests().size() - listed, item.isFolder ? 0 : 1);
    if (!item.isFolder)
        QCOMPARE(server.requests().last().method, QByteArray("HEAD"));
    QVERIFY(sheet->value(QStringLiteral("Content Type")).isEmpty());
    QTest::keyClick(sheet, Qt::Key_Return);
    QVERIFY(!sheet->isVisible());
}

// The item handed to the sheet carries no content type, so the value can come only from the HEAD
// reply. The object is stored without naming a type, and the test expects moto to report its
// general binary one.
void TstObjectInfoSheet::contentTypeFromTheHead()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::Moto);
    const QString bucket = TestServices::uniqueName(QStringLiteral("info"));
    m_rig->moto().createBucket(bucket);
    m_rig->moto().putObject(bucket, QStringLiteral("notes.txt"), "hello");
    m_rig->openBucket(bucket);
    ObjectInfoSheet *sheet = openSheet(
        BrowserItem::file(S3Object{QStringLiteral("notes.txt"), 5, std::nullopt, QString()}));
    QTRY_COMPARE(sheet->value(QStringLiteral("Content Type")),
                 QStringLiteral("application/octet-stream"));
}

// downPresses is counted from the preselected "1 hour": -1 is one entry up, 3 is three entries
// down. The seconds are the lifetime the link must carry, for example 15 * 60 = 900 and 7 * 86400
// = 604800.
void TstObjectInfoSheet::copiesALinkForEachLifetime_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("15 minutes") << -1 << "15 minutes"
                                << "900";
    QTest::newRow("1 hour") << 0 << "1 hour"
                            << "3600";
    QTest::newRow("12 hours") << 1 << "12 hours"
                              << "43200";
    QTest::newRow("1 day") << 2 << "1 day"
                           << "86400";
    QTest::newRow("7 days") << 3 << "7 days"
                            << "604800";
}

// Picks a lifetime with the arrow keys, clicks the copy button and takes the copied link apart.
// The object is not uploaded here, since the link is read as text and not fetched.
void TstObjectInfoSheet::copiesALinkForEachLifetime()
{
    QFETCH(int, downPresses);
    QFETCH(QString, label);
    QFETCH(QString, seconds);
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::Moto);
    m_rig->openBucket(QStringLiteral("photos"));
    ObjectInfoSheet *sheet = openSheet(
        BrowserItem::file(S3Object{QStringLiteral("2024/a b.jpg"), 5, std::nullopt, QString()}));
    QCOMPARE(sheet->expiryPicker()->currentText(), QStringLiteral("1 hour"));
    sheet->expiryPicker()->setFocus();
    // For -1 this is the single Up. For 3 it is the first Down and the loop adds two more. For 0
    // it moves down once and the Up below returns to "1 hour", so that row also tests a lifetime
    // that was chosen and not merely left alone.
    QTest::keyClick(sheet->expiryPicker(), downPresses < 0 ? Qt::Key_Up : Qt::Key_Down);
    for (int i = 1; i < downPresses; ++i)
        QTest::keyClick(sheet->expiryPicker(), Qt::Key_Down);
    if (downPresses == 0)
        QTest::keyClick(sheet->expiryPicker(), Qt::Key_Up);
    QCOMPARE(sheet->expiryPicker()->currentText(), label);
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    QCOMPARE(m_rig->clipboard().copied.size(), 1);
    const QUrl link(m_rig->clipboard().copied.first());
    // QUrl::path() returns the decoded path, so the space in the key reads as a space here however
    // the link encodes it. The bucket is the first part of the path.
    QCOMPARE(link.path(), QStringLiteral("/photos/2024/a b.jpg"));
    const QUrlQuery query(link);
    QCOMPARE(query.queryItemValue(QStringLiteral("X-Amz-Expires")), seconds);
    QCOMPARE(query.queryItemValue(QStringLiteral("X-Amz-SignedHeaders")), QStringLiteral("host"));
    QVERIFY(!query.queryItemValue(QStringLiteral("X-Amz-Signature")).isEmpty());
    // The label is read right after the click; the sleeper has not moved, so the reset cannot have
    // run.
    QCOMPARE(sheet->copyButton()->text(), QStringLiteral("Copied!"));
}

// Time moves only by advance(). The first copy at 0 ms is due to reset the label at 2000 ms, the
// second copy at 1000 ms at 3000 ms. At 1999 ms the label still says "Copied!", and at 2000 ms the
// first reset ends it. The last step reaches 3000 ms, where the second sleep ends as well.
void TstObjectInfoSheet::copiedShowsForTwoSecondsAlsoAfterClosing()
{
    using namespace std::chrono_literals;
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::Moto);
    m_rig->openBucket(QStringLiteral("photos"));
    const BrowserItem file =
        BrowserItem::file(S3Object{QStringLiteral("a.jpg"), 5, std::nullopt, QString()});
    ObjectInfoSheet *sheet = openSheet(file);
    QCOMPARE(sheet->copyButton()->text(), QStringLiteral("Copy Link"));
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    m_rig->sleeper().advance(1000ms);
    // A second copy starts its own reset; the first one still ends the label.
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    QCOMPARE(m_rig->clipboard().copied.size(), 2);
    m_rig->sleeper().advance(999ms);
    QCOMPARE(sheet->copyButton()->text(), QStringLiteral("Copied!"));
    m_rig->sleeper().advance(1ms);
    QCOMPARE(sheet->copyButton()->text(), QStringLiteral("Copy Link"));
    m_rig->sleeper().advance(1000ms);
    QCOMPARE(m_rig->sleeper().sleeping(), 0);

    // Closed while "Copied!" shows: the reset ends with the sheet.
    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    // Waiting for the sleep to begin matters: a count of 0 at the end would otherwise also be true
    // if no reset had been started yet.
    QTRY_COMPARE(m_rig->sleeper().sleeping(), 1);
    sheet->accept();
    m_sheet.reset();
    // The clock is not advanced here, so the sleep can end only by being cancelled along with the
    // sheet.
    QTRY_COMPARE(m_rig->sleeper().sleeping(), 0);
}

void TstObjectInfoSheet::closingEndsTheHeadRequest()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    FaultServer &server = m_rig->server();
    // Gives the opened bucket an empty listing. The slow reply is queued only after openBucket(),
    // so that it is kept for the sheet's HEAD.
    server.setFallback(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    m_rig->openBucket(QStringLiteral("b"));
    FaultServer::Reply slow = FaultServer::Reply::status(200);
    slow.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    slow.delayMs = 300;
    server.enqueue(slow);
    // Counted first: the server's thread may record the sheet's request before openSheet returns.
    const qsizetype before = server.requests().size();
    QPointer<ObjectInfoSheet> sheet =
        openSheet(BrowserItem::file(S3Object{QStringLiteral("a.txt"), 5, std::nullopt, QString()}));
    // The request must have reached the server before the sheet closes, or the test would cover a
    // request that was not yet under way.
    QTRY_VERIFY(server.requests().size() > before);
    sheet->reject();
    m_sheet.reset();
    QVERIFY(!sheet);
    // The reply arrives and is dropped.
    QTest::qWait(600);
}

void TstObjectInfoSheet::longNameIsCutInTheMiddle()
{
    m_rig = std::make_unique<SheetHarness>(SheetHarness::Target::FaultServer);
    m_rig->server().setFallback(FaultServer::Reply::status(404));
    m_rig->openBucket(QStringLiteral("b"));
    // 11 times 13 characters and the 8 of "end.jpeg" make 151, too long for one line of the sheet.
    const QString name =
        QString(QStringLiteral("IMG_20240101_")).repeated(11) + QStringLiteral("end.jpeg");
    ObjectInfoSheet *sheet =
        openSheet(BrowserItem::file(S3Object{QStringLiteral("photos/") + name, 5, {}, {}}));
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    QCOMPARE(sheet->width(), ObjectInfoSheet::kWidth);
    ElidedLabel *label = sheet->nameLabel();
    const QString shown = label->text();
    QVERIFY2(shown.contains(u'\u2026'), qPrintable(shown));
    // The label shows the name without its folder, so it starts with "IMG_" and not with
    // "photos/". Cutting in the middle keeps the file's extension readable.
    QVERIFY2(shown.startsWith(QStringLiteral("IMG_")) && shown.endsWith(QStringLiteral("end.jpeg")),
             qPrintable(shown));
    // The cut text, with its ellipsis, must itself fit the label, or it would be clipped a second
    // time.
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
             qPrintable(shown));
    QVERIFY(label->geometry().right() < sheet->width());
    const QPoint at = label->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
    QApplication::sendEvent(label, &help);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), plainToolTip(name));
    // The key below is cut in the middle to two lines, and copies whole.
    const QString key = QStringLiteral("photos/") + name;
    QCOMPARE(sheet->value(QStringLiteral("Key")), key);
    // Found by its full text, because the text on display is cut and would not match the key.
    WrappedText *keyText = nullptr;
    for (WrappedText *text : sheet->findChildren<WrappedText *>())
        if (text->fullText() == key)
            keyText = text;
    QVERIFY(keyText);
    // The displayed text may hold zero-width spaces, which let a key without blanks break across
    // lines. They are taken out before the ends are compared.
    const QString keyShown = keyText->toPlainText().remove(QChar(0x200B));
    QVERIFY2(keyShown.contains(u'\u2026') && keyShown.startsWith(QStringLiteral("photos/")) &&
                 keyShown.endsWith(QStringLiteral("end.jpeg")),
             qPrintable(keyShown));
    QTextDocument *shownKey = keyText->document();
    // Equal heights mean that no line is hidden and no empty space is left under the text.
    QCOMPARE(shownKey->size().height(), keyText->height());
    // Counts the laid-out lines of each text block, so the result holds whether the two lines come
    // from wrapping or from separate blocks.
    int lines = 0;
    for (QTextBlock block = shownKey->begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    QCOMPARE(lines, 2);
    // Selecting all and copying must give the original key, without the ellipsis or zero-width
    // spaces of the display. This goes through the application's clipboard, not the harness's
    // recording one.
    keyText->setFocus();
    QTest::keyClick(keyText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keyText, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), key);
}

QTEST_MAIN(TstObjectInfoSheet)
#include "tst_objectinfosheet.moc"
