#pragma once

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <optional>

class QAbstractItemView;
class QLineEdit;
class QPushButton;

// The upload panel: one non-native file dialog in which files and folders are picked together,
// several at once, confirmed with "Upload". Qt's own modes refuse a mix (a folder dialog disables
// its button for a file and refuses files on accept), so this one keeps its button enabled while
// anything is selected and accepts exactly the selected entries. A path typed into the name field
// (absolute, "~/…" or relative, through other folders) that names a file is uploaded by Return
// or "Upload", as in any open dialog; Return in the name field or on a row goes into the folder it
// names; only "Upload" uploads a selected folder. GUI thread.
class UploadFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{800, 500};

    UploadFileDialog(QWidget *parent, const QString &message);

    // The picked files and folders, in the order of the listing; valid once accepted.
    QStringList pickedPaths() const { return m_picked; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList selectedPaths() const;
    // What "Upload" takes now: a typed path to a file, else the selected rows.
    QStringList uploadablePaths() const;
    // The name field's text as a path: absolute, below the home folder ("~/"), or relative to
    // the folder shown.
    std::optional<QFileInfo> typedPath() const;
    QString typedFolder() const;
    QString typedFile() const;
    void updateAcceptButton();

    QAbstractItemView *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_acceptButton = nullptr;
    QStringList m_picked;
};
