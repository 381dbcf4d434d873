/*
 * Builds a dialog on the heap for each request, opens it without blocking and hands the outcome to
 * a callback. Both folder requests share one helper, while the upload request sets up its own
 * dialog. The callback also runs on cancel, with an empty string or list, so callers tell the
 * outcomes apart by emptiness. The folder of the last accepted upload is carried from one upload
 * dialog to the next.
 */
#include "ui/common/systemfilepanels.h"

#include "ui/common/uploadfiledialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>

namespace {

// Tries the parent's top-level window, then the active window, then the first visible main window.
// The last step matters while no window of the application has the focus.
QWidget *windowFor(QWidget *parent)
{
    if (parent)
        return parent->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

void openFolderDialog(QWidget *parent, const QString &title, const QString &acceptLabel,
                      const QString &startFolder, std::function<void(const QString &)> picked)
{
    auto *dialog =
        new QFileDialog(windowFor(parent), title, SystemFilePanels::existingFolder(startFolder));
    // The lookup by object name below needs Qt's own widgets, which a native dialog does not have.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // A folder dialog offers "Directories" as its only type.
    for (const char *name : {"fileTypeLabel", "fileTypeCombo"}) {
        if (auto *typeRow = dialog->findChild<QWidget *>(QString::fromLatin1(name)))
            typeRow->hide();
    }
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The signal comes for accept and reject alike. Deletion on close is deferred, so the dialog
    // can still be read here.
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, picked = std::move(picked)](int result) {
            const QStringList chosen = dialog->selectedFiles();
            picked(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
        });
    dialog->open();
}

} // namespace

QString SystemFilePanels::existingFolder(const QString &folder)
{
    // An empty or relative folder goes straight to the home folder, as resolving it would depend
    // on the working directory.
    if (QDir::isAbsolutePath(folder)) {
        // With only /data present, /data/a/b is tried, then /data/a, then /data, which is
        // returned. The cleaned path has no trailing slash, so each step climbs one level.
        for (QString candidate = QDir::cleanPath(folder); !QDir(candidate).isRoot();
             candidate = QFileInfo(candidate).path()) {
            if (QFileInfo(candidate).isDir())
                return candidate;
        }
    }
    return QDir::homePath();
}

void SystemFilePanels::chooseUploadItems(QWidget *parent, const QString &message,
                                         std::function<void(const QStringList &)> picked)
{
    auto *dialog = new UploadFileDialog(windowFor(parent), message);
    // Never the working directory, nor a folder remembered by an earlier run.
    dialog->setDirectory(existingFolder(*m_uploadFolder));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [remembered = m_uploadFolder, dialog, picked = std::move(picked)](int result) {
                         // Cancelling leaves the remembered folder as it was.
                         if (result != QDialog::Accepted) {
                             picked({});
                             return;
                         }
                         *remembered = dialog->directory().absolutePath();
                         picked(dialog->pickedPaths());
                     });
    dialog->open();
}

void SystemFilePanels::chooseDownloadFolder(QWidget *parent, const QString &message,
                                            const QString &startFolder,
                                            std::function<void(const QString &)> picked)
{
    openFolderDialog(parent,
                     message.isEmpty() ? QString::fromLatin1(kDownloadFolderTitle) : message,
                     QStringLiteral("Download Here"), startFolder, std::move(picked));
}

void SystemFilePanels::chooseFolder(QWidget *parent, const QString &startFolder,
                                    std::function<void(const QString &)> picked)
{
    openFolderDialog(parent, QString::fromLatin1(kDownloadFolderTitle), QString(), startFolder,
                     std::move(picked));
}
