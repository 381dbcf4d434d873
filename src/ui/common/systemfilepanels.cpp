#include "ui/common/systemfilepanels.h"

#include "ui/common/uploadfiledialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>

namespace {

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
    auto *dialog = new QFileDialog(windowFor(parent), title, startFolder);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, picked = std::move(picked)](int result) {
            const QStringList chosen = dialog->selectedFiles();
            picked(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
        });
    dialog->open();
}

} // namespace

void SystemFilePanels::chooseUploadItems(QWidget *parent, const QString &message,
                                         std::function<void(const QStringList &)> picked)
{
    auto *dialog = new UploadFileDialog(windowFor(parent), message);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(
        dialog, &QFileDialog::finished, dialog, [dialog, picked = std::move(picked)](int result) {
            picked(result == QDialog::Accepted ? dialog->pickedPaths() : QStringList());
        });
    dialog->open();
}

void SystemFilePanels::chooseDownloadFolder(QWidget *parent, const QString &message,
                                            const QString &startFolder,
                                            std::function<void(const QString &)> picked)
{
    openFolderDialog(parent, message, QStringLiteral("Download Here"), startFolder,
                     std::move(picked));
}

void SystemFilePanels::chooseFolder(QWidget *parent, const QString &startFolder,
                                    std::function<void(const QString &)> picked)
{
    openFolderDialog(parent, QString(), QString(), startFolder, std::move(picked));
}
