#pragma once

#include <QWidget>

#include <memory>

class ConnectAccountModel;
class QComboBox;
class QLineEdit;
class QPushButton;
class StatusLine;

// The connect-account sheet's "S3 Keys" form, also the whole form of an edit: display name,
// account ID, jurisdiction, access key ID and secret access key, with a warning when a token
// was typed as the secret. Shows and edits a ConnectAccountModel. GUI thread.
class ManualForm : public QWidget
{
    Q_OBJECT
public:
    explicit ManualForm(ConnectAccountModel *state, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *accountField() const { return m_account; }
    QComboBox *jurisdictionPicker() const { return m_jurisdiction; }
    QLineEdit *accessKeyField() const { return m_accessKey; }
    QLineEdit *secretField() const { return m_secret; }
    QWidget *tokenWarning() const { return m_tokenWarning; }
    QPushButton *useSignInButton() const { return m_useSignIn; }

    void refresh();

private:
    ConnectAccountModel *m_state;
    QLineEdit *m_name;
    QLineEdit *m_account;
    QComboBox *m_jurisdiction;
    QLineEdit *m_accessKey;
    QLineEdit *m_secret;
    QWidget *m_tokenWarning;
    QPushButton *m_useSignIn;
};
