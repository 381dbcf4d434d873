/*
 * Shows small files written to a temporary directory in a PreviewWindow, then clicks its open
 * button and reads what the scripted dialogs and the URL opener recorded. init() makes the
 * directory, both recorders and the window anew for each test, so the recorded lists start empty
 * and can be compared whole. The cases vary name and content separately, since both bear on which
 * view a file gets and whether opening it asks first. The last test swaps the recording opener for
 * the desktop one and runs the application as well, to see the alert for a file nothing opens.
 */
#include "ui/app/cairnboxapp.h"
#include "ui/browser/previewwindow.h"
#include "ui/common/urlopener.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TstPreviewWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void showsEachKindOfFile_data();
    void showsEachKindOfFile();
    void textShowsItsFirstMebibyteOnly();
    void openingARunnableFileAsksFirst_data();
    void openingARunnableFileAsksFirst();
    void titleShowsHiddenCharacters();
    void aFileNoApplicationOpensIsNamedInTheAlert();

private:
    QString write(const QString &name, const QByteArray &data) const;
    QString writeImage(const QString &name) const;
    QString writePdf(const QString &name) const;
    QString fileOf(const QString &kind) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    std::shared_ptr<RecordingUrlOpener> m_urls;
    std::unique_ptr<PreviewWindow> m_window;
};

void TstPreviewWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dialogs = std::make_shared<ScriptedDialogs>();
    m_urls = std::make_shared<RecordingUrlOpener>();
    m_window = std::make_unique<PreviewWindow>(m_dialogs, m_urls);
}

void TstPreviewWindow::cleanup()
{
    // The window goes before the directory, so no view still has a file in use when the directory
    // is deleted.
    m_window.reset();
    m_dir.reset();
}

QString TstPreviewWindow::write(const QString &name, const QByteArray &data) const
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(data);
    // As the preview cache keeps its copies.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString TstPreviewWindow::writeImage(const QString &name) const
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_dir->filePath(name);
    return image.save(path) ? path : QString();
}

QString TstPreviewWindow::writePdf(const QString &name) const
{
    const QString path = m_dir->filePath(name);
    {
        // The inner scope ends the painter first and the writer after it, which completes the PDF
        // before its path is handed out. The two pages drawn here are the page count that
        // showsEachKindOfFile() expects.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Page one"));
        writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Page two"));
    }
    return path;
}

QString TstPreviewWindow::fileOf(const QString &kind) const
{
    if (kind == QLatin1String("png"))
        return writeImage(QStringLiteral("photo.png"));
    if (kind == QLatin1String("svg")) {
        return write(QStringLiteral("logo.svg"),
                     "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
                     "<rect width='40' height='30' fill='teal'/></svg>");
    }
    if (kind == QLatin1String("pdf"))
        return writePdf(QStringLiteral("report.pdf"));
    if (kind == QLatin1String("text"))
        return write(QStringLiteral("notes.md"), "# Notes\nhello");
    // The suffix says image but the bytes do not decode, so the expected kind is Other: the name
    // alone is not enough, and there is no fallback to text.
    if (kind == QLatin1String("broken png"))
        return write(QStringLiteral("broken.png"), "not an image");
    return write(QStringLiteral("archive.bin"), QByteArray(2000, '\0'));
}

void TstPreviewWindow::showsEachKindOfFile_data()
{
    // Rows carry a word for fileOf(), not a path: Qt Test calls this function before init(), when
    // m_dir holds no directory to write to.
    QTest::addColumn<QString>("file");
    QTest::addColumn<PreviewWindow::Kind>("kind");
    QTest::newRow("image") << QStringLiteral("png") << PreviewWindow::Kind::Image;
    QTest::newRow("svg image") << QStringLiteral("svg") << PreviewWindow::Kind::Image;
    QTest::newRow("pdf") << QStringLiteral("pdf") << PreviewWindow::Kind::Pdf;
    QTest::newRow("text") << QStringLiteral("text") << PreviewWindow::Kind::Text;
    QTest::newRow("an image that cannot be read")
        << QStringLiteral("broken png") << PreviewWindow::Kind::Other;
    QTest::newRow("anything else") << QStringLiteral("other") << PreviewWindow::Kind::Other;
}

void TstPreviewWindow::showsEachKindOfFile()
{
    QFETCH(QString, file);
    QFETCH(PreviewWindow::Kind, kind);
    const QString path = fileOf(file);
    QVERIFY(!path.isEmpty());
    m_window->showFile(path);
    m_window->show();
    QCOMPARE(m_window->kind(), kind);
    QCOMPARE(m_window->windowTitle(), QFileInfo(path).fileName());
    QVERIFY(m_window->openButton());
    QVERIFY(m_window->openButton()->isVisible());
    if (kind == PreviewWindow::Kind::Pdf) {
        auto *view = m_window->findChild<QPdfView *>();
        QVERIFY(view);
        QCOMPARE(view->document()->pageCount(), 2);
    }
    // Not a program: it opens at once, as it is.
    QTest::mouseClick(m_window->openButton(), Qt::LeftButton);
    QCOMPARE(m_urls->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QVERIFY(m_dialogs->shown().isEmpty());
}

void TstPreviewWindow::textShowsItsFirstMebibyteOnly()
{
    // Each 'x' is one byte and one character, so the limit on the file's bytes can be checked
    // against the length of the text: the last 5000 must be cut off.
    QByteArray big(PreviewWindow::kTextLimit + 5000, 'x');
    const QString path = write(QStringLiteral("big.txt"), big);
    m_window->showFile(path);
    auto *text = m_window->findChild<QPlainTextEdit *>();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText().size(), PreviewWindow::kTextLimit);
}

void TstPreviewWindow::openingARunnableFileAsksFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // write() leaves each file without execute permission, so the question has to come from the
    // name or the content.
    QTest::newRow("desktop entry")
        << QStringLiteral("launcher.desktop")
        << QByteArray("[Desktop Entry]\nType=Application\nName=x\nExec=sh -c true\n");
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // ELF is one. The length is 1 + 3 + 3 = 7 bytes.
    QTest::newRow("executable") << QStringLiteral("program")
                                << QByteArray("\x7f"
                                              "ELF\x02\x01\x01",
                                              7) +
                                       QByteArray(64, '\0');
    QTest::newRow("shell script") << QStringLiteral("install.sh")
                                  << QByteArray("#!/bin/sh\necho hi\n");
    // Here only the #! line gives the script away; in the next two rows only the name does.
    QTest::newRow("script under a harmless name")
        << QStringLiteral("readme.txt") << QByteArray("#!/usr/bin/env python3\n");
    QTest::newRow("python") << QStringLiteral("tool.py") << QByteArray("print(1)\n");
    QTest::newRow("appimage") << QStringLiteral("Tool.AppImage") << QByteArray(100, '\0');
}

void TstPreviewWindow::openingARunnableFileAsksFirst()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    const QString path = write(name, data);
    m_window->showFile(path);
    m_window->show();

    QTest::mouseClick(m_window->openButton(), Qt::LeftButton);
    // The click returns with the question still open, so the test itself gives the answer below.
    QVERIFY(m_dialogs->confirmationOpen());
    QCOMPARE(m_dialogs->shown().constLast().text,
             QStringLiteral("Open \u201C") + name + QStringLiteral("\u201D?"));
    QCOMPARE(m_dialogs->shown().constLast().destructiveButton, QStringLiteral("Open"));
    m_dialogs->answer(false);
    QVERIFY(m_urls->opened.isEmpty());

    // The second click follows a refusal and must lead to exactly one opening of the same file
    // once the answer is yes.
    QTest::mouseClick(m_window->openButton(), Qt::LeftButton);
    m_dialogs->answer(true);
    QCOMPARE(m_urls->opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    // Opening never makes the copy executable.
    const QFile::Permissions anyExecute =
        QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & anyExecute, QFile::Permissions());
}

void TstPreviewWindow::titleShowsHiddenCharacters()
{
    // U+202E makes the text after it display right to left, so the raw name would read as
    // invoiceexe.txt. Title and question must both spell the character out as a visible escape
    // instead.
    const QString path = write(QStringLiteral("invoice\u202Etxt.exe"), "MZ");
    m_window->showFile(path);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("invoice\\u202Etxt.exe"));
    QTest::mouseClick(m_window->openButton(), Qt::LeftButton);
    QVERIFY(m_dialogs->confirmationOpen());
    QCOMPARE(m_dialogs->shown().constLast().text,
             QStringLiteral("Open \u201Cinvoice\\u202Etxt.exe\u201D?"));
}

void TstPreviewWindow::aFileNoApplicationOpensIsNamedInTheAlert()
{
    // The application's own opener and alert; the test desktop opens nothing.
    const UiTestHome home;
    // The application and the window share one opener, so that a failed opening from the window
    // can reach the application's alert. m_window from init() keeps the recording opener and takes
    // no part.
    const auto urls = std::make_shared<DesktopUrlOpener>();
    CairnboxApp app(testShellServices(m_dialogs, urls, std::make_shared<ManualSleeper>()));
    app.show();
    PreviewWindow window(m_dialogs, urls);
    // An unknown suffix and unprintable bytes give kind Other without counting as runnable, so the
    // first dialog to appear is the alert rather than a question.
    const QString path = write(QStringLiteral("measurements.xyz1"), QByteArray(300, '\1'));
    window.showFile(path);
    window.show();
    QCOMPARE(window.kind(), PreviewWindow::Kind::Other);
    QTest::mouseClick(window.openButton(), Qt::LeftButton);
    // The alert may come after the click has returned, hence the retrying check.
    QTRY_VERIFY(!m_dialogs->shown().isEmpty());
    QCOMPARE(m_dialogs->shown().constLast().text,
             QStringLiteral("No application is set up to open \u201Cmeasurements.xyz1\u201D. "
                            "Choose a default application for this type of file in your "
                            "desktop\u2019s settings."));
}

QTEST_MAIN(TstPreviewWindow)
#include "tst_previewwindow.moc"
