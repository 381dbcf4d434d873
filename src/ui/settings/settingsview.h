#pragma once

#include "ui/model/appsheet.h"
#include "ui/model/shellservices.h"

#include <QDialog>

#include <QPointer>
#include <QWidget>

#include <functional>

class AccountsPane;
class AppModel;
class GeneralPane;
class QTabWidget;

// The content of the settings window: the "Accounts" and "General" tabs, 480 px wide, as high as
// the shown pane. It presents AppModel::sheet while the sheet is one this window asked for (the
// accounts pane's connect-account sheet), window-modal over the settings window; every other
// sheet is the main window's. GUI thread.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    // Makes the dialog of a sheet this window asked for; the shell knows the sheets.
    using SheetFactory = std::function<QDialog *(const AppSheet &sheet, QWidget *parent)>;

    SettingsView(AppModel *model, ShellServices services, SheetFactory makeSheet,
                 QWidget *parent = nullptr);
    ~SettingsView() override;

    QTabWidget *tabs() const { return m_tabs; }
    AccountsPane *accountsPane() const { return m_accounts; }
    GeneralPane *generalPane() const { return m_general; }
    // The sheet on show over this window, or null.
    QDialog *sheet() const { return m_sheet; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitShownPane();
    void updateSheet();

    AppModel *m_model;
    SheetFactory m_makeSheet;
    QTabWidget *m_tabs;
    AccountsPane *m_accounts;
    GeneralPane *m_general;
    QPointer<QDialog> m_sheet;
    QString m_sheetID;
};
