/*
 * Drives the file panels as a user would, with typed keys and mouse clicks, and checks the paths
 * their callbacks hand back. A fresh home folder and parent window are built for each run; a test
 * asks SystemFilePanels for a panel, finds it as a child of that window, works its widgets and
 * waits for the result. Results land in a std::optional: no value means the callback has not run,
 * while an empty upload list means the panel was cancelled. Panels open and folders load in their
 * own time, so the steps that depend on them retry instead of checking once.
 */
#include "ui/common/systemfilepanels.h"
#include "ui/common/uploadfiledialog.h"

#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

// QtTest pairs a slot with the one of the same name plus "_data", which supplies its rows, so the
// two must be renamed together. init() and cleanup() run around each row, not once per test
// function, so no row sees files or a window left by another.
class TstSystemFilePanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void uploadPanelPicksFilesAndFoldersTogether_data();
    void uploadPanelPicksFilesAndFoldersTogether();
    void uploadPanelCancelledPicksNothing();
    void returnOnATypedFolderGoesIntoIt_data();
    void returnOnATypedFolderGoesIntoIt();
    void aTypedPathToAFileUploadsIt_data();
    void aTypedPathToAFileUploadsIt();
    void returnOnARowGoesIntoAFolderAndTakesAFile_data();
    void returnOnARowGoesIntoAFolderAndTakesAFile();
    void uploadPanelStartsAtHomeThenInTheLastUploadsFolder();
    void downloadPanelPicksOneFolder();
    void folderPanelsStartInTheNearestExistingFolder_data();
    void folderPanelsStartInTheNearestExistingFolder();

private:
    template <typename Dialog> Dialog *openDialog() const;
    UploadFileDialog *openUploadPanel(SystemFilePanels &panels,
                                      std::optional<QStringList> &picked) const;
    // Takes names relative to the test's home folder, such as "photos/beach.jpg". A null QString
    // gives the home folder itself, which is how the data rows write it.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Resolves symbolic links and "..", since the temporary folder may be reached through a link
    // and would then have two spellings. A folder that does not exist gives an empty string, so
    // the expected folder of a comparison has to exist.
    static QString canonical(const QString &folder) { return QDir(folder).canonicalPath(); }
    QAbstractItemView *shownView(QFileDialog *dialog) const;
    QModelIndex entry(QFileDialog *dialog, const QString &name) const;
    QPushButton *acceptButton(QFileDialog *dialog) const;
    // Types into the panel's name field, "HOME" standing for the test's home folder.
    QLineEdit *typeName(QFileDialog *dialog, QString typed) const;
    // Return where it lands: in the completion list when it shows, else in the field.
    static void pressReturn(QLineEdit *name);

    // Declared before the window, so that the window and its panels also go first when the members
    // are destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent of the panels: openDialog() searches its children, and deleting it deletes a panel
    // that a test left open.
    std::unique_ptr<QWidget> m_window;
};

void TstSystemFilePanels::init()
{
    // The folder is the home folder too, so "~" names it and the panels fall back to it.
    m_dir = std::make_unique<QTemporaryDir>();
    // Environment variables hold for the whole process, so both are set again for each row, which
    // has a temporary folder of its own. They have to be in place before a panel looks up the home
    // folder.
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral(".config"))));
    // Gives three folders with a file in each: the home folder, photos and the hidden .ssh.
    // mkpath() also succeeds for a folder that exists, so notes.txt, whose parent is the home
    // folder, needs no case of its own.
    for (const char *name : {"notes.txt", "photos/beach.jpg", ".ssh/id_ed25519"}) {
        const QString file = path(QString::fromLatin1(name));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(name);
    }
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstSystemFilePanels::cleanup()
{
    // Some tests make .ssh the current folder. The process leaves it before the temporary folder
    // is removed, so it does not stay in a deleted one.
    QDir::setCurrent(QDir::tempPath());
    // Takes open panels down while the folder they show still exists.
    m_window.reset();
    m_dir.reset();
}

// Waits for a visible child of m_window of the given type and makes it the active window, since
// keyboard focus inside it depends on that. Gives null when no such child turns up, so callers
// check the pointer before using it.
template <typename Dialog> Dialog *TstSystemFilePanels::openDialog() const
{
    Dialog *dialog = nullptr;
    // QVERIFY and QTRY_VERIFY leave with a plain return on failure, which does not compile in a
    // function that returns a value. The lambda gives them a void scope; the failure is still
    // recorded, but the function itself goes on to its return.
    [&] {
        QTRY_VERIFY((dialog = m_window->findChild<Dialog *>()) && dialog->isVisible());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }();
    return dialog;
}

// Opens a panel whose result goes to `picked`. The callback keeps a reference to it, so `picked`
// has to live until the callback has run. A test that opens several panels resets `picked` in
// between, or the old result would pass for the new one.
UploadFileDialog *TstSystemFilePanels::openUploadPanel(SystemFilePanels &panels,
                                                       std::optional<QStringList> &picked) const
{
    // A closed panel may stay a child of the window for a while. Without this wait openDialog()
    // could find the previous panel instead of the new one.
    [&] {
        QTRY_VERIFY(!m_window->findChild<UploadFileDialog *>());
    }();
    panels.chooseUploadItems(m_window.get(), QStringLiteral("Upload"),
                             [&picked](const QStringList &paths) { picked = paths; });
    return openDialog<UploadFileDialog>();
}

// Qt's own file dialog holds a list and a tree over the same folder and shows one of them,
// depending on its view mode. Clicks need the visible one, because positions in a hidden view mean
// nothing.
QAbstractItemView *TstSystemFilePanels::shownView(QFileDialog *dialog) const
{
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    return list->isVisible() ? static_cast<QAbstractItemView *>(list) : details;
}

// Finds the row whose first column reads `name` in the folder shown. The result is invalid when
// the row has not appeared before the retry runs out, so callers check it.
QModelIndex TstSystemFilePanels::entry(QFileDialog *dialog, const QString &name) const
{
    QAbstractItemView *view = shownView(dialog);
    QModelIndex index;
    [&] {
        // The file system model fills a folder in the background, so a single pass could see it
        // empty. The root is read again on each try, and the rows are counted again.
        QTRY_VERIFY([&] {
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row) {
                const QModelIndex candidate = view->model()->index(row, 0, root);
                if (candidate.data().toString() == name)
                    index = candidate;
            }
            return index.isValid();
        }());
    }();
    return index;
}

// Looked up by its role, because the label differs between panels: "Upload" in one, "Download
// Here" in another.
QPushButton *TstSystemFilePanels::acceptButton(QFileDialog *dialog) const
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Open);
}

// Takes `typed` by value, since the replacement below changes it. With a home folder of /tmp/x,
// "HOME/photos" is typed as "/tmp/x/photos", while "~/" goes in as it stands for the panel to
// resolve.
QLineEdit *TstSystemFilePanels::typeName(QFileDialog *dialog, QString typed) const
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    name->setFocus();
    // Completion belongs to a field that has the focus, so the typing waits for it.
    [&] {
        QTRY_VERIFY(name->hasFocus());
    }();
    QTest::keyClicks(name, typed.replace(QStringLiteral("HOME"), m_dir->path()));
    return name;
}

// Waits up to half a second for the completion list, which appears some time after the last key. A
// visible popup takes the keyboard, so a Return sent straight to the field would skip the path
// that a real key press follows. When the list never shows, the wait runs out and the field gets
// the key.
void TstSystemFilePanels::pressReturn(QLineEdit *name)
{
    QWidget *popup = name->completer()->popup();
    const bool completing = QTest::qWaitFor([popup] { return popup->isVisible(); }, 500);
    QTest::keyClick(completing ? popup : static_cast<QWidget *>(name), Qt::Key_Return);
}

void TstSystemFilePanels::uploadPanelPicksFilesAndFoldersTogether_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << QStringList{QStringLiteral("notes.txt")};
    QTest::newRow("one folder") << QStringList{QStringLiteral("photos")};
    // Clicked in this order, the folder first; the test sorts both lists before it compares them.
    QTest::newRow("a file and a folder")
        << QStringList{QStringLiteral("photos"), QStringLiteral("notes.txt")};
}

void TstSystemFilePanels::uploadPanelPicksFilesAndFoldersTogether()
{
    QFETCH(QStringList, names);
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    // Called directly, not through openUploadPanel(), because this test also checks that the title
    // reaches the window.
    panels.chooseUploadItems(m_window.get(),
                             QStringLiteral("Choose files or folders to upload to media/"),
                             [&](const QStringList &paths) { picked = paths; });
    auto *dialog = openDialog<UploadFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose files or folders to upload to media/"));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(acceptButton(dialog)->text(), QStringLiteral("Upload"));
    dialog->setDirectory(m_dir->path());

    QAbstractItemView *view = shownView(dialog);
    // The first click selects one row, and later ones hold Ctrl to add to the selection. For
    // photos and notes.txt that is a plain click on photos, then Ctrl and a click on notes.txt; a
    // second plain click would drop photos.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString &name : names) {
        const QModelIndex index = entry(dialog, name);
        QVERIFY(index.isValid());
        // A row outside the viewport has no point that can be clicked, so it is scrolled into view
        // before its rectangle is read.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index).center());
        modifiers = Qt::ControlModifier;
    }
    QTRY_VERIFY(acceptButton(dialog)->isEnabled());
    QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);

    QTRY_VERIFY(picked.has_value());
    QStringList expected;
    for (const QString &name : names)
        expected.append(QDir(m_dir->path()).filePath(name));
    QStringList got = *picked;
    // The order of the picked paths is not part of what is checked, so both lists are sorted.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void TstSystemFilePanels::uploadPanelCancelledPicksNothing()
{
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    panels.chooseUploadItems(m_window.get(), QStringLiteral("Upload"),
                             [&](const QStringList &paths) { picked = paths; });
    auto *dialog = openDialog<UploadFileDialog>();
    QVERIFY(dialog);
    dialog->setDirectory(m_dir->path());
    // Nothing selected: nothing to upload.
    QTRY_VERIFY(!acceptButton(dialog)->isEnabled());
    // Cancelling has to run the callback too, with an empty list. A caller that waits for an
    // answer gets one either way.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(picked.has_value());
    QVERIFY(picked->isEmpty());
}

// Typed into the name field; Return goes to the completion's popup while it shows.
void TstSystemFilePanels::returnOnATypedFolderGoesIntoIt_data()
{
    // "start" and "entered" are folders relative to the home folder, with QString() for the home
    // folder itself. "typed" is the text for the name field. Where the typed path is absolute or
    // begins with "~", the panel starts in another folder, so the move can be seen.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entered");
    QTest::newRow("a name") << QString() << QStringLiteral("photos") << QStringLiteral("photos");
    QTest::newRow("a name and a slash")
        << QString() << QStringLiteral("photos/") << QStringLiteral("photos");
    QTest::newRow("an absolute path")
        << QStringLiteral(".ssh") << QStringLiteral("HOME/photos") << QStringLiteral("photos");
    QTest::newRow("the home folder")
        << QStringLiteral("photos") << QStringLiteral("~/") << QString();
    QTest::newRow("a hidden folder in the home folder")
        << QStringLiteral("photos") << QStringLiteral("~/.ssh/") << QStringLiteral(".ssh");
}

void TstSystemFilePanels::returnOnATypedFolderGoesIntoIt()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, entered);
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    UploadFileDialog *dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    dialog->setDirectory(path(start));
    QLineEdit *name = typeName(dialog, typed);
    pressReturn(name);
    QWidget *popup = name->completer()->popup();

    // Says the same as the next check but prints the paths if some were picked. The next one also
    // catches a callback that ran with an empty list.
    QCOMPARE(picked.value_or(QStringList()), QStringList());
    QVERIFY(!picked.has_value());
    QVERIFY(dialog->isVisible());
    // Compared in canonical form and with retries, as the panel may spell the folder differently
    // and may take a moment to enter it.
    QTRY_COMPARE(canonical(dialog->directory().absolutePath()), canonical(path(entered)));
    // The typed name has to be cleared, or it would be read against the folder just entered:
    // "photos" typed at home would then mean photos/photos.
    QTRY_COMPARE(name->text(), QString());
    QVERIFY(!acceptButton(dialog)->isEnabled());
    // Nor does the completion come back over the buttons once the folder is listed.
    QVERIFY(!QTest::qWaitFor([popup] { return popup->isVisible(); }, 500));
    QVERIFY(dialog->isVisible());
}

// Typed into the name field, the path of a file where the panel shows another folder.
void TstSystemFilePanels::aTypedPathToAFileUploadsIt_data()
{
    // "byButton" chooses between a click on Upload and Return in the name field. "uploaded" is
    // relative to the home folder, and in each row the file lies outside the folder in "start".
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("uploaded");
    QTest::newRow("an absolute path, Return")
        << QString() << QStringLiteral("HOME/photos/beach.jpg") << false
        << QStringLiteral("photos/beach.jpg");
    QTest::newRow("an absolute path, Upload")
        << QStringLiteral(".ssh") << QStringLiteral("HOME/notes.txt") << true
        << QStringLiteral("notes.txt");
    QTest::newRow("in the home folder, Return")
        << QStringLiteral("photos") << QStringLiteral("~/notes.txt") << false
        << QStringLiteral("notes.txt");
    QTest::newRow("in a hidden folder of the home folder, Upload")
        << QStringLiteral("photos") << QStringLiteral("~/.ssh/id_ed25519") << true
        << QStringLiteral(".ssh/id_ed25519");
    QTest::newRow("relative, through a folder, Return")
        << QString() << QStringLiteral("photos/beach.jpg") << false
        << QStringLiteral("photos/beach.jpg");
    QTest::newRow("relative, up and down, Upload")
        << QStringLiteral(".ssh") << QStringLiteral("../photos/beach.jpg") << true
        << QStringLiteral("photos/beach.jpg");
}

void TstSystemFilePanels::aTypedPathToAFileUploadsIt()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, byButton);
    QFETCH(QString, uploaded);
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    UploadFileDialog *dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    dialog->setDirectory(path(start));
    QLineEdit *name = typeName(dialog, typed);
    // Checked for the Return rows as well: a typed path to an existing file has to enable the
    // button without a selected row.
    QTRY_VERIFY(acceptButton(dialog)->isEnabled());
    if (byButton)
        QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
    else
        pressReturn(name);
    QTRY_VERIFY(picked.has_value());
    // Compared as plain text, not in canonical form, so "~" and ".." have to be resolved in the
    // result. From .ssh, "../photos/beach.jpg" has to come back as the home folder's path plus
    // "/photos/beach.jpg".
    QCOMPARE(*picked, QStringList{path(uploaded)});
    QVERIFY(!dialog->isVisible());
}

void TstSystemFilePanels::returnOnARowGoesIntoAFolderAndTakesAFile_data()
{
    // A row fills in either "entered" or "uploaded". An empty "uploaded" list tells the test to
    // expect a change of folder and no upload.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QStringList>("uploaded");
    QTest::newRow("a folder") << QStringLiteral("photos") << QStringLiteral("photos")
                              << QStringList();
    QTest::newRow("a file") << QStringLiteral("notes.txt") << QString()
                            << QStringList{QStringLiteral("notes.txt")};
}

void TstSystemFilePanels::returnOnARowGoesIntoAFolderAndTakesAFile()
{
    QFETCH(QString, row);
    QFETCH(QString, entered);
    QFETCH(QStringList, uploaded);
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    UploadFileDialog *dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    dialog->setDirectory(m_dir->path());
    QAbstractItemView *view = shownView(dialog);
    const QModelIndex index = entry(dialog, row);
    QVERIFY(index.isValid());
    // The click makes the row current and selected, so that Return in the view acts on it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTest::keyClick(view, Qt::Key_Return);

    if (uploaded.isEmpty()) {
        QCOMPARE(picked.value_or(QStringList()), QStringList());
        QVERIFY(!picked.has_value());
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(canonical(dialog->directory().absolutePath()), canonical(path(entered)));
    } else {
        QTRY_VERIFY(picked.has_value());
        // The data function gives names relative to the home folder, whose path differs from run
        // to run, so they are made absolute here.
        for (QString &name : uploaded)
            name = path(name);
        QCOMPARE(*picked, uploaded);
    }
}

void TstSystemFilePanels::uploadPanelStartsAtHomeThenInTheLastUploadsFolder()
{
    // The current folder differs from the home folder, so a panel that started in the current
    // folder would fail the check below.
    QVERIFY(QDir::setCurrent(path(QStringLiteral(".ssh"))));
    SystemFilePanels panels;
    std::optional<QStringList> picked;
    UploadFileDialog *dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    // No retry here: the start folder has to be right as soon as the panel is open.
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(m_dir->path()));
    QCOMPARE(dialog->size(), QSize(800, 500));

    dialog->setDirectory(path(QStringLiteral("photos")));
    QAbstractItemView *view = shownView(dialog);
    const QModelIndex beach = entry(dialog, QStringLiteral("beach.jpg"));
    QVERIFY(beach.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(beach).center());
    QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
    // An optional without a value is unequal to any list, so this waits for the callback and
    // checks its paths in one step.
    QTRY_COMPARE(picked, QStringList{path(QStringLiteral("photos/beach.jpg"))});

    picked.reset();
    dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    QCOMPARE(canonical(dialog->directory().absolutePath()),
             canonical(path(QStringLiteral("photos"))));
    // Closes the second panel before the folder is removed; openUploadPanel() also waits for it to
    // go before it opens the third.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(picked.has_value());

    // The folder is gone: the nearest one above it.
    QVERIFY(QDir(path(QStringLiteral("photos"))).removeRecursively());
    picked.reset();
    dialog = openUploadPanel(panels, picked);
    QVERIFY(dialog);
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(m_dir->path()));
}

void TstSystemFilePanels::downloadPanelPicksOneFolder()
{
    SystemFilePanels panels;
    std::optional<QString> picked;
    panels.chooseDownloadFolder(m_window.get(), QString(), m_dir->path(),
                                [&](const QString &folder) { picked = folder; });
    auto *dialog = openDialog<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(acceptButton(dialog)->text(), QStringLiteral("Download Here"));
    // The start folder passed in exists, so it is shown as it is. The start folders that need a
    // fallback have their own test below.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(m_dir->path()).canonicalPath());
    QAbstractItemView *view = shownView(dialog);
    const QModelIndex photos = entry(dialog, QStringLiteral("photos"));
    QVERIFY(photos.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(photos).center());
    QTRY_VERIFY(acceptButton(dialog)->isEnabled());
    QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
    QTRY_VERIFY(picked.has_value());
    QCOMPARE(QDir(*picked).canonicalPath(),
             QDir(m_dir->filePath(QStringLiteral("photos"))).canonicalPath());
}

void TstSystemFilePanels::folderPanelsStartInTheNearestExistingFolder_data()
{
    // "settings" chooses between chooseFolder() and chooseDownloadFolder(), "start" is the folder
    // asked for and "shown" the one expected, relative to the home folder. For
    // HOME/photos/2019/summer neither summer nor 2019 exists, so the panel shows photos. A path
    // with nothing but the root above it leads to the home folder, not to "/".
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no Downloads folder") << false << QStringLiteral("HOME/Downloads") << QString();
    QTest::newRow("a stored folder that is gone")
        << false << QStringLiteral("HOME/photos/2019/summer") << QStringLiteral("photos");
    QTest::newRow("a file") << false << QStringLiteral("HOME/notes.txt") << QString();
    QTest::newRow("nothing above it but the root")
        << false << QStringLiteral("/cairnbox-no-such-folder/x") << QString();
    QTest::newRow("settings, a folder that is gone")
        << true << QStringLiteral("HOME/photos/gone") << QStringLiteral("photos");
    QTest::newRow("settings, none chosen") << true << QString() << QString();
}

void TstSystemFilePanels::folderPanelsStartInTheNearestExistingFolder()
{
    QFETCH(bool, settings);
    QFETCH(QString, start);
    QFETCH(QString, shown);
    // Keeps the current folder apart from each expected one, so a fallback to it cannot pass
    // unnoticed.
    QVERIFY(QDir::setCurrent(path(QStringLiteral(".ssh"))));
    start.replace(QStringLiteral("HOME"), m_dir->path());
    SystemFilePanels panels;
    std::optional<QString> picked;
    // Shared by both calls, so the checks that follow are the same whichever panel was opened.
    const auto pick = [&](const QString &folder) {
        picked = folder;
    };
    if (settings)
        panels.chooseFolder(m_window.get(), start, pick);
    else
        panels.chooseDownloadFolder(m_window.get(), QString(), start, pick);
    auto *dialog = openDialog<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(path(shown)));
    // The name field stays empty and the button is enabled all the same, so the folder shown can
    // be taken without selecting anything.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), QString());
    QVERIFY(acceptButton(dialog)->isEnabled());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose Download Folder"));
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("fileTypeCombo"))->isVisible());
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("fileTypeLabel"))->isVisible());
    QTest::mouseClick(acceptButton(dialog), Qt::LeftButton);
    QTRY_VERIFY(picked.has_value());
    // Accepting without a selection has to return the folder shown, not the missing one that was
    // asked for.
    QCOMPARE(canonical(*picked), canonical(path(shown)));
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TstSystemFilePanels)
#include "tst_systemfilepanels.moc"
