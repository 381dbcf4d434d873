#include "ui/common/systemfilepanels.h"
#include "ui/common/uploadfiledialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

class TstSystemFilePanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void uploadPanelPicksFilesAndFoldersTogether_data();
    void uploadPanelPicksFilesAndFoldersTogether();
    void uploadPanelCancelledPicksNothing();
    void downloadPanelPicksOneFolder();

private:
    template <typename Dialog> Dialog *openDialog() const;
    QAbstractItemView *shownView(QFileDialog *dialog) const;
    QModelIndex entry(QFileDialog *dialog, const QString &name) const;
    QPushButton *acceptButton(QFileDialog *dialog) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
};

void TstSystemFilePanels::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QFile file(m_dir->filePath(QStringLiteral("notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("photos")));
    m_window = std::make_unique<QWidget>();
    m_window->resize(700, 500);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TstSystemFilePanels::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

template <typename Dialog> Dialog *TstSystemFilePanels::openDialog() const
{
    Dialog *dialog = nullptr;
    [&] {
        QTRY_VERIFY((dialog = m_window->findChild<Dialog *>()) && dialog->isVisible());
    }();
    return dialog;
}

QAbstractItemView *TstSystemFilePanels::shownView(QFileDialog *dialog) const
{
    auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    return list->isVisible() ? static_cast<QAbstractItemView *>(list) : details;
}

QModelIndex TstSystemFilePanels::entry(QFileDialog *dialog, const QString &name) const
{
    QAbstractItemView *view = shownView(dialog);
    QModelIndex index;
    [&] {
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

QPushButton *TstSystemFilePanels::acceptButton(QFileDialog *dialog) const
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
        ->button(QDialogButtonBox::Open);
}

void TstSystemFilePanels::uploadPanelPicksFilesAndFoldersTogether_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << QStringList{QStringLiteral("notes.txt")};
    QTest::newRow("one folder") << QStringList{QStringLiteral("photos")};
    QTest::newRow("a file and a folder")
        << QStringList{QStringLiteral("photos"), QStringLiteral("notes.txt")};
}

void TstSystemFilePanels::uploadPanelPicksFilesAndFoldersTogether()
{
    QFETCH(QStringList, names);
    SystemFilePanels panels;
    std::optional<QStringList> picked;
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
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString &name : names) {
        const QModelIndex index = entry(dialog, name);
        QVERIFY(index.isValid());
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
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(picked.has_value());
    QVERIFY(picked->isEmpty());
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

QTEST_MAIN(TstSystemFilePanels)
#include "tst_systemfilepanels.moc"
