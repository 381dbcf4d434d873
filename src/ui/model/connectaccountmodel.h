#pragma once

#include "core/accounts/account.h"
#include "core/accounts/cloudflareauth.h"
#include "core/async/taskguard.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>

class AppModel;

// The state and the work of the connect-account sheet, kept apart from its widgets: the values
// of both forms (the Cloudflare sign-in and the S3 keys), the rules that judge and normalise
// them, and the connect, test and save operations. A child of the AppModel, so a connect or test
// that outlives its sheet finishes against this object, never against a closed dialog; it
// deletes itself once its sheet has closed and no task runs, and the AppModel's end stops its
// tasks. The API token and the typed secret are dropped when the sheet closes. GUI thread;
// requests run on the I/O pool.
class ConnectAccountModel : public QObject
{
    Q_OBJECT
public:
    enum class Method { Cloudflare, Manual };
    // What the token field's hint says.
    enum class TokenHint { Empty, Verified, LooksLikeToken, AccessKeyID, SecretAccessKey, Unknown };

    ConnectAccountModel(AppModel *app, std::optional<Account> existing);

    const std::optional<Account> &existing() const { return m_existing; }
    // The Cloudflare sign-in is on show: a new account with that method chosen.
    bool isCloudflareFlow() const { return m_method == Method::Cloudflare && !m_existing; }

    Method method() const { return m_method; }
    // Clears the error and the test result when the method changes.
    void setMethod(Method method);
    const QString &name() const { return m_name; }
    void setName(const QString &name);
    const QString &accountID() const { return m_accountID; }
    // While the sign-in is on show, an edit also discards a verification (unless the connect
    // flow wrote this very value); in both forms the value is then normalised.
    void setAccountID(const QString &accountID);
    // The field's text after a keystroke or a paste: as setAccountID() when the change inserts
    // more than one character at once (a paste), else kept as typed until
    // normalizeAccountField() (editing finished, or connect, test and save, which normalise
    // first), so an endpoint address typed character by character is not cut as it grows.
    void editAccountID(const QString &accountID);
    R2Jurisdiction jurisdiction() const { return m_jurisdiction; }
    void setJurisdiction(R2Jurisdiction jurisdiction);
    const QString &accessKeyID() const { return m_accessKeyID; }
    void setAccessKeyID(const QString &accessKeyID);
    const QString &secretAccessKey() const { return m_secretAccessKey; }
    void setSecretAccessKey(const QString &secret);
    const QString &apiToken() const { return m_apiToken; }
    // While the sign-in is on show, an edit discards a verification and the error.
    void setApiToken(const QString &token);
    const QString &selectedCFAccountID() const { return m_selectedCFAccountID; }
    void setSelectedCFAccountID(const QString &id);
    bool showOptions() const { return m_showOptions; }
    void setShowOptions(bool show);
    bool openedDashboard() const { return m_openedDashboard; }
    void setOpenedDashboard();

    const std::optional<QString> &testResult() const { return m_testResult; }
    bool testOK() const { return m_testOK; }
    bool isTesting() const { return m_isTesting; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isConnecting() const { return m_isConnecting; }
    const QString &progressText() const { return m_progressText; }
    const std::optional<QString> &verifiedTokenID() const { return m_verifiedTokenID; }
    const QList<CloudflareAuth::CloudflareAccount> &cfAccounts() const { return m_cfAccounts; }

    // The sign-in form's rules.
    TokenHint tokenHint() const;
    bool tokenStepDone() const;
    bool accountStepDone() const;
    // The account field holds something that is not a 32-character account ID.
    bool accountFieldMalformed() const;
    // Two or more accounts to choose from and nothing typed: the "Account" picker shows.
    bool showsAccountPicker() const;
    QString chosenAccountID() const;
    QString defaultName() const;
    bool canConnect() const;
    // The S3 keys form's rules.
    bool showsTokenWarning() const;
    bool canTest() const;
    bool canSave() const;

    // The clipboard's text, trimmed, becomes the token; no text changes nothing.
    void pasteToken(const QString &clipboardText);
    // Moves a token typed as the secret to the sign-in form.
    void useCloudflareSignIn();
    // Runs the account field through the endpoint and case rules.
    void normalizeAccountField();

    // Verifies the token, finds the account, tests the derived key pair against R2 and stores
    // the account; runs on after the sheet closes. Returns at once.
    void connect();
    // Lists the buckets with the typed keys; runs on after the sheet closes. Returns at once.
    void test();
    // Adds or updates the account; on success asks the sheet to close. When the account file
    // cannot be written, the change stands for this run (the account is listed and works), the
    // error says so and the sheet stays open; saving again writes the same record again.
    void save();

    // The sheet is gone: the token and the typed secret are dropped, nothing more asks it to
    // close, and the object goes once no task runs.
    void sheetClosed();

    static QString jurisdictionLabel(R2Jurisdiction jurisdiction);

Q_SIGNALS:
    // Any value above changed.
    void changed();
    // The work is done: the sheet closes.
    void dismissRequested();

private:
    QCoro::Task<> runConnect(std::stop_token stop);
    QCoro::Task<bool> verify(QString token, std::stop_token stop);
    QCoro::Task<> saveCloudflare(QString token, std::stop_token stop);
    QCoro::Task<> runTest(std::stop_token stop);
    // Adds the account, or updates the record added before when its file write failed; and
    // updates an account, then reloads its buckets. Both throw the keyring's error and return the
    // file write's failure.
    std::optional<QString> storeNew(const Account &account, const QString &secret);
    std::optional<QString> storeEdit(const Account &account, const std::optional<QString> &secret);
    // The sheet has closed and no task runs: nothing needs this object any more.
    void releaseIfDone();

    void assignAccountID(const QString &accountID, bool normalize);
    // The verification holds only for the token and account it was made with.
    void discardVerification();
    void dismiss();
    template <typename T> void assign(T &field, const T &value);

    AppModel *const m_app;
    const std::optional<Account> m_existing;
    // The account this sheet added whose file write failed.
    std::optional<Account> m_unsaved;
    bool m_closed = false;

    Method m_method = Method::Cloudflare;
    QString m_name;
    QString m_accountID;
    QString m_accessKeyID;
    QString m_secretAccessKey;
    R2Jurisdiction m_jurisdiction = R2Jurisdiction::Standard;
    std::optional<QString> m_testResult;
    bool m_testOK = false;
    bool m_isTesting = false;
    std::optional<QString> m_errorMessage;
    QString m_apiToken;
    bool m_isConnecting = false;
    QString m_progressText;
    std::optional<QString> m_verifiedTokenID;
    QList<CloudflareAuth::CloudflareAccount> m_cfAccounts;
    QString m_selectedCFAccountID;
    bool m_showOptions = false;
    bool m_openedDashboard = false;
    std::optional<QString> m_autoFilledAccountID;
    // The connect and the test under way.
    TaskGuard m_tasks;
};
