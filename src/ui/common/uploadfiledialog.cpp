#include "ui/common/uploadfiledialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

UploadFileDialog::UploadFileDialog(QWidget *parent, const QString &message)
    : QFileDialog(parent, message)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("Upload"));
    // A folder dialog calls its entries "Directory" and offers only directories as a type.
    setLabelText(QFileDialog::FileName, QStringLiteral("Name:"));
    resize(kDefaultSize);
    for (const char *name : {"fileTypeLabel", "fileTypeCombo"}) {
        if (auto *typeRow = findChild<QWidget *>(QString::fromLatin1(name)))
            typeRow->hide();
    }

    // The list and the detail view share one selection; a folder dialog allows only one entry.
    m_list = findChild<QListView *>(QStringLiteral("listView"));
    m_name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (auto *details = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        details->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Size, kind and date as wide as they need; the name gets the rest.
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (m_list) {
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &UploadFileDialog::updateAcceptButton);
    }
    if (m_name)
        connect(m_name, &QLineEdit::textChanged, this, &UploadFileDialog::updateAcceptButton);
    if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
        m_acceptButton = buttons->button(QDialogButtonBox::Open);
        // The dialog re-judges its button on every keystroke and selection change; whatever it
        // decides, a selection can be uploaded.
        if (m_acceptButton)
            m_acceptButton->installEventFilter(this);
    }
    updateAcceptButton();
}

QStringList UploadFileDialog::selectedPaths() const
{
    if (!m_list)
        return {};
    // Only the rows shown: a typed path selects its entry even where it is no row of the list
    // ("~/" selects the home folder itself).
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    rows.removeIf(
        [root = m_list->rootIndex()](const QModelIndex &row) { return row.parent() != root; });
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &row : rows)
        paths.append(row.data(QFileSystemModel::FilePathRole).toString());
    return paths;
}

QStringList UploadFileDialog::uploadablePaths() const
{
    if (const QString file = typedFile(); !file.isEmpty())
        return {file};
    return selectedPaths();
}

void UploadFileDialog::updateAcceptButton()
{
    if (m_acceptButton)
        m_acceptButton->setEnabled(!uploadablePaths().isEmpty());
}

bool UploadFileDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_acceptButton && event->type() == QEvent::EnabledChange) {
        const bool uploadable = !uploadablePaths().isEmpty();
        if (m_acceptButton->isEnabled() != uploadable)
            m_acceptButton->setEnabled(uploadable);
    }
    return QFileDialog::eventFilter(watched, event);
}

std::optional<QFileInfo> UploadFileDialog::typedPath() const
{
    if (!m_name)
        return std::nullopt;
    QString typed = m_name->text();
    if (typed.isEmpty())
        return std::nullopt;
    if (typed == u'~' || typed.startsWith(QStringLiteral("~/")))
        typed = QDir::homePath() + typed.mid(1);
    return QFileInfo(QDir::cleanPath(directory().absoluteFilePath(typed)));
}

QString UploadFileDialog::typedFolder() const
{
    const std::optional<QFileInfo> typed = typedPath();
    return typed && typed->isDir() ? typed->absoluteFilePath() : QString();
}

QString UploadFileDialog::typedFile() const
{
    // "notes.txt/" names no file: the slash asks for a folder.
    const std::optional<QFileInfo> typed = typedPath();
    return typed && typed->exists() && !typed->isDir() && !m_name->text().endsWith(u'/')
               ? typed->absoluteFilePath()
               : QString();
}

void UploadFileDialog::keyPressEvent(QKeyEvent *event)
{
    // Return reaches the dialog only after the name field or a list acted on it (went into a
    // folder, or took the typed or activated files); the default button would upload again.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QFileDialog::keyPressEvent(event);
}

void UploadFileDialog::accept()
{
    // Return in the name field, also while its completion shows: a typed folder is gone into,
    // never uploaded.
    if (sender() == m_name) {
        if (const QString folder = typedFolder(); !folder.isEmpty()) {
            setDirectory(folder);
            // After the completion has put its entry back into the field. The completion is
            // forgotten too: it would list the new folder over the buttons once it is read.
            QMetaObject::invokeMethod(
                m_name,
                [name = m_name] {
                    name->clear();
                    if (QCompleter *completer = name->completer()) {
                        completer->setCompletionPrefix(QString());
                        completer->popup()->hide();
                    }
                },
                Qt::QueuedConnection);
            return;
        }
    }
    // A typed path to a file is that file, wherever it is; else the rows selected.
    const QStringList paths = uploadablePaths();
    if (paths.isEmpty())
        return;
    m_picked = paths;
    QDialog::accept();
}
