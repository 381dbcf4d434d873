#pragma once

#include "ui/model/shellservices.h"

#include <QWidget>

#include <memory>

class ConnectAccountModel;
class LinkButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StatusLine;
class StepRow;

// The connect-account sheet's "Sign in via Cloudflare" form: three numbered steps (create a
// token in the dashboard, paste it, enter the account ID) with hints on what was pasted, the
// account picker when the token sees several accounts, and the options (display name,
// jurisdiction). Shows and edits a ConnectAccountModel. GUI thread.
class CloudflareForm : public QWidget
{
    Q_OBJECT
public:
    CloudflareForm(ConnectAccountModel *state, ShellServices services, QWidget *parent = nullptr);

    StepRow *step(int number) const { return m_steps[number - 1]; }
    QPushButton *dashboardButton() const { return m_dashboard; }
    LinkButton *guideLink() const { return m_guide; }
    QLineEdit *tokenField() const { return m_token; }
    QPushButton *pasteButton() const { return m_paste; }
    // The line under the token field: a hint, the verified line or a warning.
    StatusLine *tokenHint() const { return m_tokenHint; }
    QLineEdit *accountField() const { return m_account; }
    StatusLine *accountWarning() const { return m_accountWarning; }
    QWidget *accountHint() const { return m_accountHint; }
    LinkButton *whereLink() const { return m_where; }
    QWidget *accountPickerRow() const { return m_pickerRow; }
    QComboBox *accountPicker() const { return m_picker; }
    QToolButton *optionsToggle() const { return m_optionsToggle; }
    QWidget *options() const { return m_options; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *jurisdictionPicker() const { return m_jurisdiction; }

    // Shows the state's values.
    void refresh();

private:
    ConnectAccountModel *m_state;
    StepRow *m_steps[3];
    QPushButton *m_dashboard;
    LinkButton *m_guide;
    QLineEdit *m_token;
    QPushButton *m_paste;
    StatusLine *m_tokenHint;
    QLineEdit *m_account;
    StatusLine *m_accountWarning;
    QWidget *m_accountHint;
    LinkButton *m_where;
    QWidget *m_pickerRow;
    QComboBox *m_picker;
    QToolButton *m_optionsToggle;
    QWidget *m_options;
    QLineEdit *m_name;
    QComboBox *m_jurisdiction;
};
