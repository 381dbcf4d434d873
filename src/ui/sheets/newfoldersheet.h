#pragma once

#include <QDialog>

class BrowserModel;
class QLineEdit;
class QPushButton;

// Asks for the name of a new folder in the browser's current folder, starting with `name`
// selected, and hands it to the browser, which creates it and reports any failure itself. GUI
// thread.
class NewFolderSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    NewFolderSheet(BrowserModel *browser, const QString &name, QWidget *parent = nullptr);

    QString name() const;
    QLineEdit *nameField() const { return m_name; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *createButton() const { return m_create; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void create();

    BrowserModel *m_browser;
    QLineEdit *m_name;
    QPushButton *m_cancel;
    QPushButton *m_create;
};
