#pragma once

#include "ui/model/browseritem.h"

#include <QDialog>

class BrowserModel;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new name of one listed file or folder, starting with its current name, and hands
// it to the browser, which renames and reports any failure itself. GUI thread.
class RenameSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    RenameSheet(BrowserModel *browser, const BrowserItem &item, const QString &name,
                QWidget *parent = nullptr);

    const BrowserItem &item() const { return m_item; }
    QString name() const;
    ElidedLabel *title() const { return m_title; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *folderNote() const { return m_note; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *renameButton() const { return m_rename; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateButton();
    void rename();

    BrowserModel *m_browser;
    BrowserItem m_item;
    bool m_shown = false;
    ElidedLabel *m_title;
    QLineEdit *m_name;
    QLabel *m_note;
    QPushButton *m_cancel;
    QPushButton *m_rename;
};
