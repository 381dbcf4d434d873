/*
 * Takes what the connect-account sheet's two forms hold, checks it against Cloudflare and R2, and
 * stores the account. The setters keep the fields and emit changed(); connect() and test() start
 * coroutines that send requests on the pool, and save() stores at once. A sign-in passes from
 * runConnect() to verify(), which sets m_verifiedTokenID, and on to saveCloudflare(), which needs
 * it. Both save paths end in storeNew() or storeEdit() and then dismiss(). After each wait the
 * stop token is checked before a member is used, and m_closed with the two busy flags decides when
 * the object deletes itself.
 */
#include "ui/model/connectaccountmodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/r2client.h"
#include "ui/model/appmodel.h"
#include "ui/model/nametrim.h"

#include <QRegularExpression>

namespace {

// The whole text must be 32 lower-case hex digits: surrounding spaces or an upper-case letter make
// it fail, so callers trim or normalise first.
bool isAccountID(const QString &text)
{
    // Compiled once, on the first call. The anchored pattern keeps 32 hex digits inside a longer
    // text, such as a 64-digit secret, from matching.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-f]{32}")));
    return shape.match(text).hasMatch();
}

// How many characters `after` has in place of those it does not share with `before` at either
// end: 1 for a keystroke, the clipboard's length for a paste.
qsizetype insertedLength(const QString &before, const QString &after)
{
    // Both scans stay within the shorter text. From "abcd" to "abXcd" the prefix is 2 and the
    // suffix 2, which leaves 5 - 2 - 2 = 1; a pure deletion gives 0.
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix, or repeated characters would count twice: from
    // "aa" to "aaa" the prefix is 2, the suffix must stay 0, and the result is 1 rather than -1.
    while (suffix < shorter - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return after.size() - prefix - suffix;
}

bool isNetworkError(const std::exception &error)
{
    // The pointer form of the cast gives null for another type of error, where the reference form
    // would throw.
    return dynamic_cast<const NetworkError *>(&error) != nullptr;
}

// The accounts the token sees; a failed listing counts as none.
QCoro::Task<QList<CloudflareAuth::CloudflareAccount>> accountsOrNone(QString token)
{
    // The token is captured by value because the call runs on a pool thread.
    auto listing = runOnPool([token] { return CloudflareAuth::listAccounts(token); });
    try {
        co_return co_await listing;
    } catch (const std::exception &) {
        co_return QList<CloudflareAuth::CloudflareAccount>();
    }
}

} // namespace

ConnectAccountModel::ConnectAccountModel(AppModel *app, std::optional<Account> existing)
    : QObject(app), m_app(app), m_existing(std::move(existing))
{
    // An existing account opens on the keys form with its saved values. The secret is not among
    // them: the field starts empty, and empty means the stored secret stays in use.
    if (m_existing) {
        m_method = Method::Manual;
        m_name = m_existing->name;
        m_accountID = m_existing->accountID;
        m_accessKeyID = m_existing->accessKeyID;
        m_jurisdiction = m_existing->jurisdiction;
    }
}

template <typename T> void ConnectAccountModel::assign(T &field, const T &value)
{
    // An unchanged value emits nothing, so a widget that writes back what it was just shown does
    // not set off another round of changed().
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void ConnectAccountModel::setMethod(Method method)
{
    if (m_method == method)
        return;
    // Only the messages go: the values typed in both forms, and a verification already made,
    // survive a switch there and back.
    m_method = method;
    m_errorMessage.reset();
    m_testResult.reset();
    Q_EMIT changed();
}

void ConnectAccountModel::setName(const QString &name)
{
    assign(m_name, name);
}

void ConnectAccountModel::setAccountID(const QString &accountID)
{
    assignAccountID(accountID, true);
}

void ConnectAccountModel::editAccountID(const QString &accountID)
{
    // The length must be taken while m_accountID still holds the old text. A keystroke gives 1 and
    // a deletion 0, and both leave the text as typed.
    assignAccountID(accountID, insertedLength(m_accountID, accountID) > 1);
}

void ConnectAccountModel::assignAccountID(const QString &accountID, bool normalize)
{
    // This also ends the recursion with normalizeAccountField(), which calls setAccountID() with
    // the value it worked out.
    if (m_accountID == accountID)
        return;
    // Stored before the normalising below, which reads the member and not the parameter. One call
    // can therefore emit changed() more than once, the first time with the final value already in
    // place.
    m_accountID = accountID;
    if (isCloudflareFlow()) {
        // The connect flow wrote this value itself: its verification still holds.
        if (m_autoFilledAccountID && *m_autoFilledAccountID == accountID) {
            Q_EMIT changed();
            return;
        }
        discardVerification();
    }
    if (normalize)
        normalizeAccountField();
    Q_EMIT changed();
}

void ConnectAccountModel::setJurisdiction(R2Jurisdiction jurisdiction)
{
    assign(m_jurisdiction, jurisdiction);
}

void ConnectAccountModel::setAccessKeyID(const QString &accessKeyID)
{
    assign(m_accessKeyID, accessKeyID);
}

void ConnectAccountModel::setSecretAccessKey(const QString &secret)
{
    assign(m_secretAccessKey, secret);
}

void ConnectAccountModel::setApiToken(const QString &token)
{
    if (m_apiToken == token)
        return;
    m_apiToken = token;
    // In the keys form the token plays no part, so a verification is left alone there.
    if (isCloudflareFlow())
        discardVerification();
    Q_EMIT changed();
}

void ConnectAccountModel::setSelectedCFAccountID(const QString &id)
{
    assign(m_selectedCFAccountID, id);
}

void ConnectAccountModel::setShowOptions(bool show)
{
    assign(m_showOptions, show);
}

void ConnectAccountModel::setOpenedDashboard()
{
    assign(m_openedDashboard, true);
}

void ConnectAccountModel::discardVerification()
{
    // Emits nothing itself: the callers do so once their own changes are complete. With the token
    // ID gone, the next runConnect() verifies again.
    m_verifiedTokenID.reset();
    m_cfAccounts.clear();
    m_errorMessage.reset();
}

ConnectAccountModel::TokenHint ConnectAccountModel::tokenHint() const
{
    switch (CloudflareAuth::classifyPastedCredential(m_apiToken)) {
    case CloudflareAuth::PastedCredentialKind::Empty:
        return TokenHint::Empty;
    case CloudflareAuth::PastedCredentialKind::ApiToken:
        // The text's shape alone earns LooksLikeToken; Verified needs a check that Cloudflare has
        // answered and that no later edit has discarded.
        return m_verifiedTokenID ? TokenHint::Verified : TokenHint::LooksLikeToken;
    case CloudflareAuth::PastedCredentialKind::Hex32:
        return TokenHint::AccessKeyID;
    case CloudflareAuth::PastedCredentialKind::Hex64:
        return TokenHint::SecretAccessKey;
    case CloudflareAuth::PastedCredentialKind::Unrecognized:
        break;
    }
    return TokenHint::Unknown;
}

bool ConnectAccountModel::tokenStepDone() const
{
    // Judges the shape only, so the step counts as done before any request is sent.
    return CloudflareAuth::classifyPastedCredential(m_apiToken) ==
           CloudflareAuth::PastedCredentialKind::ApiToken;
}

bool ConnectAccountModel::accountStepDone() const
{
    return isAccountID(m_accountID.trimmed());
}

bool ConnectAccountModel::accountFieldMalformed() const
{
    const QString field = m_accountID.trimmed();
    // An empty or blank field is not malformed: the account can then be looked up from the token.
    return !field.isEmpty() && !isAccountID(field);
}

bool ConnectAccountModel::showsAccountPicker() const
{
    return m_cfAccounts.size() >= 2 && m_accountID.trimmed().isEmpty();
}

QString ConnectAccountModel::chosenAccountID() const
{
    const QString field = m_accountID.trimmed();
    // A typed value wins over the picker, even if it is malformed. The result is empty when
    // neither has a value, which runConnect() reports as an error.
    return field.isEmpty() ? m_selectedCFAccountID : field;
}

QString ConnectAccountModel::defaultName() const
{
    // The account's own name is used when the listing knows the chosen ID. Otherwise the
    // jurisdiction decides, so a failed listing with the EU chosen gives "Cloudflare R2 (EU)".
    const QString chosen = chosenAccountID();
    for (const CloudflareAuth::CloudflareAccount &account : m_cfAccounts) {
        if (account.id == chosen)
            return account.name;
    }
    switch (m_jurisdiction) {
    case R2Jurisdiction::Eu:
        return QStringLiteral("Cloudflare R2 (EU)");
    case R2Jurisdiction::Fedramp:
        return QStringLiteral("Cloudflare R2 (FedRAMP)");
    case R2Jurisdiction::Standard:
        break;
    }
    return QStringLiteral("Cloudflare R2");
}

bool ConnectAccountModel::canConnect() const
{
    // A typed endpoint address counts as the account ID it becomes once editing finishes.
    const QString field = CloudflareAuth::normalizeAccountInput(m_accountID).accountID.trimmed();
    // An empty field is enough, since verify() then asks Cloudflare for the accounts; a half-typed
    // ID is not.
    return !m_apiToken.trimmed().isEmpty() && (field.isEmpty() || isAccountID(field));
}

bool ConnectAccountModel::showsTokenWarning() const
{
    // Limited to new accounts, because the sign-in form the token would move to is never on show
    // for an existing one.
    return !m_existing && CloudflareAuth::classifyPastedCredential(m_secretAccessKey) ==
                              CloudflareAuth::PastedCredentialKind::ApiToken;
}

bool ConnectAccountModel::canTest() const
{
    // An existing account may leave the secret blank: runTest() reads the stored one, and save()
    // passes on that none was typed.
    return !m_accountID.isEmpty() && !m_accessKeyID.isEmpty() &&
           (!m_secretAccessKey.isEmpty() || m_existing);
}

bool ConnectAccountModel::canSave() const
{
    return !m_name.isEmpty() && canTest();
}

void ConnectAccountModel::pasteToken(const QString &clipboardText)
{
    // Only a null string is turned away; an empty one that is not null goes through and clears the
    // token.
    if (clipboardText.isNull())
        return;
    setApiToken(clipboardText.trimmed());
}

void ConnectAccountModel::useCloudflareSignIn()
{
    // The members are written directly rather than through their setters, so listeners hear of the
    // move once, when the method, the token and the emptied secret agree.
    m_apiToken = m_secretAccessKey;
    m_secretAccessKey.clear();
    m_verifiedTokenID.reset();
    m_cfAccounts.clear();
    m_errorMessage.reset();
    m_method = Method::Cloudflare;
    m_testResult.reset();
    Q_EMIT changed();
}

void ConnectAccountModel::normalizeAccountField()
{
    const CloudflareAuth::AccountInput input = CloudflareAuth::normalizeAccountInput(m_accountID);
    // Without a jurisdiction in the input, the one chosen by hand stays. One that differs is taken
    // over, and unless it is the standard one the options are switched on with it.
    if (input.jurisdiction && *input.jurisdiction != m_jurisdiction) {
        m_jurisdiction = *input.jurisdiction;
        if (m_jurisdiction != R2Jurisdiction::Standard)
            m_showOptions = true;
        Q_EMIT changed();
    }
    // Goes through the setter, so a changed ID discards a verification as any other edit does. The
    // setter comes back here with the new value, and the round ends when normalising it changes
    // nothing.
    if (input.accountID != m_accountID)
        setAccountID(input.accountID);
}

QString ConnectAccountModel::jurisdictionLabel(R2Jurisdiction jurisdiction)
{
    switch (jurisdiction) {
    case R2Jurisdiction::Eu:
        return QStringLiteral("European Union");
    case R2Jurisdiction::Fedramp:
        return QStringLiteral("FedRAMP");
    case R2Jurisdiction::Standard:
        break;
    }
    return QStringLiteral("Default");
}

void ConnectAccountModel::connect()
{
    // Has to come first: verify() and chosenAccountID() read the field as it stands, and an
    // endpoint address is no account ID.
    normalizeAccountField();
    // Set before the coroutine starts, since it runs inside this call up to its first wait. The
    // flag also keeps releaseIfDone() from deleting the object while the flow is under way.
    m_isConnecting = true;
    m_errorMessage.reset();
    Q_EMIT changed();
    runConnect(m_tasks.token());
}

// Goes from verification to saving, with `ready` turning false wherever the user has to act first.
// Each ending except a stop reaches the lines at the bottom that clear the busy flag.
QCoro::Task<> ConnectAccountModel::runConnect(std::stop_token stop)
{
    // Every step reads the token it needs at its start; the copy taken here is what the flow
    // goes on with once the sheet has closed and dropped its own.
    QString token = m_apiToken.trimmed();
    try {
        bool ready = true;
        // A verification that still holds is not repeated. This is how the press after picking an
        // account goes straight on to saving.
        if (!m_verifiedTokenID) {
            m_progressText = QStringLiteral("Checking token\u2026");
            Q_EMIT changed();
            auto verifying = verify(token, stop);
            const bool verified = co_await verifying;
            // A stop means that the object may be on its way out, so the flow leaves without
            // touching a member or emitting.
            if (stop.stop_requested())
                co_return;
            // verify() has already put the reason in m_errorMessage.
            if (!verified) {
                ready = false;
            } else if (m_accountID.trimmed().isEmpty() && m_cfAccounts.size() >= 2) {
                // The user picks the account; the next press goes straight to the test.
                m_errorMessage.reset();
                ready = false;
            }
        }
        if (ready && chosenAccountID().isEmpty()) {
            m_errorMessage =
                QStringLiteral("Cloudflare didn't tell us which account this token belongs to. "
                               "Enter your Account ID in step 3.");
            ready = false;
        }
        if (ready) {
            m_progressText = QStringLiteral("Connecting to R2\u2026");
            Q_EMIT changed();
            // sheetClosed() empties m_apiToken, so reading it after the sheet has closed would
            // replace the good copy with nothing.
            if (!m_closed)
                token = m_apiToken.trimmed();
            auto saving = saveCloudflare(token, stop);
            co_await saving;
            if (stop.stop_requested())
                co_return;
        }
    } catch (const std::exception &error) {
        if (stop.stop_requested())
            co_return;
        m_errorMessage = errorText(error);
    }
    m_isConnecting = false;
    Q_EMIT changed();
    // If dismiss() led to sheetClosed() during the save, the busy flag held the deletion back
    // then; this call makes up for it.
    releaseIfDone();
}

// Returns true with m_verifiedTokenID set, or false with m_errorMessage set or a stop requested.
// Without an account ID only the user token check is possible. With one, the account token check
// comes first and the user token check is the fallback.
QCoro::Task<bool> ConnectAccountModel::verify(QString token, std::stop_token stop)
{
    const QString field = m_accountID.trimmed();

    if (field.isEmpty()) {
        auto check = runOnPool([token] { return CloudflareAuth::verifyToken(token); });
        QString id;
        try {
            id = co_await check;
        } catch (const std::exception &) {
            if (stop.stop_requested())
                co_return false;
            m_errorMessage = QStringLiteral(
                "Cloudflare didn't accept this as a user token. Tokens created on the R2 page are "
                "account tokens \u2014 enter your Account ID in step 3 and click Connect again.");
            co_return false;
        }
        if (stop.stop_requested())
            co_return false;
        auto listing = runOnPool([token] { return CloudflareAuth::listAccounts(token); });
        QList<CloudflareAuth::CloudflareAccount> accounts;
        bool listed = true;
        try {
            accounts = co_await listing;
        } catch (const std::exception &) {
            // The token itself has passed, so a failed listing is no failure here: the account
            // list stays empty.
            listed = false;
        }
        if (stop.stop_requested())
            co_return false;
        m_verifiedTokenID = id;
        m_cfAccounts = accounts;
        // Preselects the first account. If it is the only one, chosenAccountID() returns it and
        // the flow goes on; with two or more, runConnect() stops for the user to pick.
        if (listed && !accounts.isEmpty())
            m_selectedCFAccountID = accounts.first().id;
        co_return true;
    }

    auto accountCheck =
        runOnPool([token, field] { return CloudflareAuth::verifyAccountToken(token, field); });
    QString id;
    std::optional<QString> firstError;
    bool firstIsNetwork = false;
    try {
        id = co_await accountCheck;
    } catch (const std::exception &error) {
        // Copied out because the exception is gone after this block, while the text may be needed
        // once the second check has failed too.
        firstError = errorText(error);
        firstIsNetwork = isNetworkError(error);
    }
    if (stop.stop_requested())
        co_return false;

    if (!firstError && id == field) {
        // The token's own ID (its access key ID) went into the account field.
        auto listing = accountsOrNone(token);
        const QList<CloudflareAuth::CloudflareAccount> accounts = co_await listing;
        if (stop.stop_requested())
            co_return false;
        // With no listing there is nothing to put in place of the wrong value, so the user has to
        // supply the ID.
        if (accounts.isEmpty()) {
            m_errorMessage =
                QStringLiteral("That value is this token's Access Key ID, not your Account ID. "
                               "Copy the Account ID from the R2 overview page (Account Details), "
                               "or from the dashboard URL: ") +
                CloudflareAuth::r2TokenPageURL().host() + QStringLiteral("/<account-id>/\u2026");
            co_return false;
        }
        m_verifiedTokenID = id;
        if (accounts.size() >= 2) {
            // Several accounts: the user chooses; the first is never taken silently. The field
            // is emptied so the picker shows, with the first account preselected.
            m_cfAccounts = accounts;
            m_selectedCFAccountID = accounts.first().id;
            // Cleared directly, because setAccountID() would discard the verification made just
            // above. The empty field then makes runConnect() stop for the choice.
            m_accountID.clear();
            co_return true;
        }
        // Remembered so that assignAccountID() can tell this value from one the user enters, and
        // keep the verification when it is set.
        m_autoFilledAccountID = accounts.first().id;
        m_accountID = accounts.first().id;
        m_cfAccounts = {accounts.first()};
        co_return true;
    }
    if (!firstError) {
        m_verifiedTokenID = id;
        // Here the list serves defaultName(), which takes the account's name from it. The typed ID
        // stays in the field, so the picker does not show.
        auto listing = accountsOrNone(token);
        const QList<CloudflareAuth::CloudflareAccount> accounts = co_await listing;
        if (stop.stop_requested())
            co_return false;
        m_cfAccounts = accounts;
        co_return true;
    }

    // A user token fails the account check even when it is valid, so a failure there is not final.
    auto userCheck = runOnPool([token] { return CloudflareAuth::verifyToken(token); });
    try {
        id = co_await userCheck;
    } catch (const std::exception &) {
        if (stop.stop_requested())
            co_return false;
        // firstError is set on this path, since both branches without an error have returned. The
        // first failure is the one reported: it came from the check that used the typed account
        // ID.
        m_errorMessage = firstIsNetwork
                             ? QStringLiteral("Couldn't reach Cloudflare: ") + *firstError
                             : QStringLiteral("Cloudflare rejected this token (") + *firstError +
                                   QStringLiteral("). Check that you copied the Token value and "
                                                  "that the Account ID is right.");
        co_return false;
    }
    if (stop.stop_requested())
        co_return false;
    m_verifiedTokenID = id;
    auto listing = accountsOrNone(token);
    const QList<CloudflareAuth::CloudflareAccount> accounts = co_await listing;
    if (stop.stop_requested())
        co_return false;
    m_cfAccounts = accounts;
    co_return true;
}

QCoro::Task<> ConnectAccountModel::saveCloudflare(QString token, std::stop_token stop)
{
    // The token's ID serves as the access key ID, so nothing can be tested or stored without it.
    if (!m_verifiedTokenID)
        co_return;
    const QString accessKeyID = *m_verifiedTokenID;
    // Taken before the wait, so the account ID that is tested is the one stored, whatever is typed
    // meanwhile.
    const QString accountID = chosenAccountID();
    const QString secret = CloudflareAuth::s3SecretAccessKey(token);
    const QString endpoint = host(m_jurisdiction, accountID);

    // Shared with the pool's lambda, which keeps the client alive for the request even if this
    // coroutine ends first.
    auto client = std::make_shared<R2Client>(endpoint, S3Credentials{accessKeyID, secret});
    auto listing = runOnPool([client] { client->listBuckets(); });
    try {
        co_await listing;
    } catch (const std::exception &error) {
        if (stop.stop_requested())
            co_return;
        // No answer from the host points to a wrong account ID, which is part of the host name; an
        // answer that refuses points to the token's rights or to R2 not being active.
        if (isNetworkError(error)) {
            m_errorMessage = QStringLiteral("Could not reach ") + endpoint + QStringLiteral(": ") +
                             errorText(error) + QStringLiteral(" Double-check the Account ID.");
        } else {
            m_errorMessage =
                QStringLiteral("The token is valid, but R2 refused access: ") + errorText(error) +
                QStringLiteral(" Make sure R2 is activated on this account and the token "
                               "applies to all buckets.");
        }
        co_return;
    }
    if (stop.stop_requested())
        co_return;

    // Read after the wait, so a name typed during the test counts. One of only spaces and tabs
    // falls back to the default.
    QString name = trimSpacesAndTabs(m_name);
    if (name.isEmpty())
        name = defaultName();
    // After a failed file write the same record is taken up again: the first press adds the
    // account, and the second updates it instead of listing it twice.
    Account account = m_unsaved.value_or(Account());
    account.name = name;
    account.accountID = accountID;
    account.accessKeyID = accessKeyID;
    account.jurisdiction = m_jurisdiction;
    try {
        // Failures come two ways: a file that was not written is returned, while a keyring error
        // is thrown. Both leave the sheet open with the message.
        if (const std::optional<QString> failure = storeNew(account, secret)) {
            m_errorMessage = failure;
            co_return;
        }
    } catch (const std::exception &error) {
        m_errorMessage = errorText(error);
        co_return;
    }
    dismiss();
}

void ConnectAccountModel::test()
{
    normalizeAccountField();
    // As in connect(), set before the coroutine starts, so a sheet that closes at once does not
    // delete the object under it.
    m_isTesting = true;
    m_testResult.reset();
    Q_EMIT changed();
    runTest(m_tasks.token());
}

QCoro::Task<> ConnectAccountModel::runTest(std::stop_token stop)
{
    // The one way a test ends unless it is stopped: it stores the result, clears the busy flag and
    // lets a closed sheet's object go.
    const auto finish = [this](bool ok, const QString &result) {
        m_testOK = ok;
        m_testResult = result;
        m_isTesting = false;
        Q_EMIT changed();
        releaseIfDone();
    };
    // A copy, because sheetClosed() clears the member while the test may still be waiting.
    QString secret = m_secretAccessKey;
    if (secret.isEmpty() && m_existing) {
        try {
            // Looked up by the saved access key ID, as the field may already hold a different one.
            auto reading = m_app->accounts()->storedSecret(m_existing->accessKeyID);
            secret = co_await reading;
        } catch (const std::exception &error) {
            if (!stop.stop_requested())
                finish(false, errorText(error));
            co_return;
        }
        if (stop.stop_requested())
            co_return;
    }
    const QString endpoint = host(m_jurisdiction, trimSpacesAndTabs(m_accountID));
    auto client = std::make_shared<R2Client>(
        endpoint, S3Credentials{trimSpacesAndTabs(m_accessKeyID), secret});
    // The client was built with the secret already, so this copy need not last through the
    // request.
    secret.clear();
    auto listing = runOnPool([client] { return client->listBuckets(); });
    try {
        const QList<Bucket> buckets = co_await listing;
        if (stop.stop_requested())
            co_return;
        const qsizetype count = buckets.size();
        // One bucket reads "1 bucket found."; none is still a success and reads "0 buckets found."
        finish(true, QStringLiteral("Connected \u2014 ") + QString::number(count) +
                         (count == 1 ? QStringLiteral(" bucket") : QStringLiteral(" buckets")) +
                         QStringLiteral(" found."));
    } catch (const std::exception &error) {
        if (!stop.stop_requested())
            finish(false, errorText(error));
    }
}

void ConnectAccountModel::save()
{
    normalizeAccountField();
    // Starting from the existing record keeps its ID and whatever the form does not show; only the
    // four fields below are replaced.
    Account account = m_existing ? *m_existing : m_unsaved.value_or(Account());
    account.name = trimSpacesAndTabs(m_name);
    account.accountID = trimSpacesAndTabs(m_accountID);
    account.accessKeyID = trimSpacesAndTabs(m_accessKeyID);
    account.jurisdiction = m_jurisdiction;
    std::optional<QString> failure;
    try {
        // An empty field goes on as no value rather than as an empty secret, which would read as a
        // new one.
        failure = m_existing ? storeEdit(account, m_secretAccessKey.isEmpty()
                                                      ? std::nullopt
                                                      : std::optional<QString>(m_secretAccessKey))
                             : storeNew(account, m_secretAccessKey);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (failure) {
        m_errorMessage = failure;
        Q_EMIT changed();
        return;
    }
    dismiss();
}

std::optional<QString> ConnectAccountModel::storeNew(const Account &account, const QString &secret)
{
    // This sheet added the account already, but its file was not written: store that same
    // record again rather than a second one.
    if (m_unsaved)
        return storeEdit(account, secret);
    // If this throws, the lines below do not run: the account is not announced and m_unsaved stays
    // unset, so the next try adds it afresh.
    const std::optional<QString> failure = m_app->accounts()->add(account, secret);
    // Called even when the file was not written, because the account is in the store for this run
    // all the same.
    m_app->accountAdded(account);
    if (failure)
        m_unsaved = account;
    return failure;
}

std::optional<QString> ConnectAccountModel::storeEdit(const Account &account,
                                                      const std::optional<QString> &secret)
{
    const std::optional<QString> failure = m_app->accounts()->update(account, secret);
    // The buckets listed so far may belong to the old keys or account ID, so they are dropped
    // before loading again. An update that throws leaves them in place.
    QHash<QUuid, QList<Bucket>> buckets = m_app->bucketsByAccount();
    buckets.remove(account.id);
    m_app->setBucketsByAccount(buckets);
    m_app->loadBuckets(account, true);
    return failure;
}

void ConnectAccountModel::dismiss()
{
    if (!m_closed)
        Q_EMIT dismissRequested();
}

void ConnectAccountModel::sheetClosed()
{
    // Set first, since releaseIfDone() reads it and dismiss() must fall silent from here on. A
    // running connect or test carries its own copies of what is cleared below.
    m_closed = true;
    m_apiToken.clear();
    m_secretAccessKey.clear();
    releaseIfDone();
}

void ConnectAccountModel::releaseIfDone()
{
    // Deferred to the event loop, because the callers are still running inside this object.
    if (m_closed && !m_isConnecting && !m_isTesting)
        deleteLater();
}
