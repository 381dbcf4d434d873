#pragma once

#include "core/accounts/account.h"
#include "ui/model/connectaccountmodel.h"
#include "ui/model/shellservices.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class AppModel;
class BusyIndicator;
class CloudflareForm;
class HelpButton;
class ManualForm;
class QLabel;
class QPushButton;
class StatusLine;

// The sheet that connects a new account (no `existing`: the Cloudflare sign-in or the S3 keys)
// or edits one (the S3 keys form only): title and help button, the method picker, the form, the
// test result and error lines and the button row. Its state and work live in a
// ConnectAccountModel that outlives the sheet while a connect or test runs; the token and secret
// fields are emptied when it closes. GUI thread.
class ConnectAccountSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 500;

    ConnectAccountSheet(AppModel *model, ShellServices services,
                        const std::optional<Account> &existing, QWidget *parent = nullptr);
    ~ConnectAccountSheet() override;

    const std::optional<Account> &existing() const;
    ConnectAccountModel *state() const { return m_state; }

    QLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }
    HelpButton *helpButton() const { return m_help; }
    QWidget *methodPicker() const { return m_methodPicker; }
    QPushButton *cloudflareMethod() const { return m_cloudflareMethod; }
    QPushButton *manualMethod() const { return m_manualMethod; }
    CloudflareForm *cloudflareForm() const { return m_cloudflareForm; }
    ManualForm *manualForm() const { return m_manualForm; }
    StatusLine *testResult() const { return m_testResult; }
    StatusLine *errorLine() const { return m_error; }
    QPushButton *testButton() const { return m_test; }
    QLabel *progressText() const { return m_progressText; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *saveButton() const { return m_save; }

    void done(int result) override;

private:
    void refresh();

    std::optional<Account> m_existing;
    // Gone only after the sheet has closed, or with the AppModel.
    QPointer<ConnectAccountModel> m_state;
    QLabel *m_title;
    QLabel *m_subtitle;
    HelpButton *m_help;
    QWidget *m_methodPicker;
    QPushButton *m_cloudflareMethod;
    QPushButton *m_manualMethod;
    CloudflareForm *m_cloudflareForm;
    ManualForm *m_manualForm;
    QWidget *m_testResultRow;
    StatusLine *m_testResult;
    QWidget *m_errorRow;
    StatusLine *m_error;
    QPushButton *m_test;
    BusyIndicator *m_testBusy;
    BusyIndicator *m_connectBusy;
    QLabel *m_progressText;
    QPushButton *m_cancel;
    QPushButton *m_connect;
    QPushButton *m_save;
};
