#include "ui/common/uploadfiledialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QItemSelectionModel>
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
    for (const char *name : {"fileTypeLabel", "fileTypeCombo"}) {
        if (auto *typeRow = findChild<QWidget *>(QString::fromLatin1(name)))
            typeRow->hide();
    }

    // The list and the detail view share one selection; a folder dialog allows only one entry.
    m_list = findChild<QListView *>(QStringLiteral("listView"));
    if (auto *details = findChild<QTreeView *>(QStringLiteral("treeView")))
        details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (m_list) {
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &UploadFileDialog::updateAcceptButton);
    }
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
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &row : rows)
        paths.append(row.data(QFileSystemModel::FilePathRole).toString());
    return paths;
}

void UploadFileDialog::updateAcceptButton()
{
    if (m_acceptButton)
        m_acceptButton->setEnabled(!selectedPaths().isEmpty());
}

bool UploadFileDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_acceptButton && event->type() == QEvent::EnabledChange &&
        m_acceptButton->isEnabled() == selectedPaths().isEmpty()) {
        m_acceptButton->setEnabled(!selectedPaths().isEmpty());
    }
    return QFileDialog::eventFilter(watched, event);
}

void UploadFileDialog::accept()
{
    const QStringList paths = selectedPaths();
    if (paths.isEmpty())
        return;
    m_picked = paths;
    QDialog::accept();
}
