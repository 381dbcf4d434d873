/*
 * Holds the state the windows observe and runs bucket listing, creation and deletion as
 * coroutines. Each one obtains the account's client, sends its request through runOnPool and, once
 * resumed, checks its stop token before it writes a result. Results go through small setters that
 * signal only a real change. A selection is passed on to the browser, and a successful creation or
 * deletion ends in a forced loadBuckets, so the account's list is fetched again and not patched by
 * hand.
 */
#include "ui/model/appmodel.h"

#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/s3/r2client.h"
#include "core/transfers/transfermanager.h"
#include "ui/model/appsettings.h"
#include "ui/model/browsermodel.h"

namespace {

// Lets the constructor that takes only a sleeper delegate to the full one; the other services keep
// the defaults of ShellServices.
ShellServices withSleeper(std::shared_ptr<Sleeper> sleeper)
{
    ShellServices services;
    services.sleeper = std::move(sleeper);
    return services;
}

} // namespace

AppModel::AppModel(std::shared_ptr<Sleeper> sleeper, QObject *parent)
    : AppModel(withSleeper(std::move(sleeper)), parent)
{}

// The browser receives raw pointers to two of the stores. Members are built in the order the class
// declares them, so m_browser has to stay declared after both.
AppModel::AppModel(const ShellServices &services, QObject *parent)
    : QObject(parent), m_accounts(std::make_unique<AccountStore>()),
      m_transfers(std::make_unique<TransferManager>()),
      m_favorites(std::make_unique<FavoritesStore>()),
      m_browser(std::make_unique<BrowserModel>(m_accounts.get(), m_transfers.get(), services))
{
    const int limit = AppSettings::integer(QString::fromLatin1(kMaxConcurrentTransfersKey))
                          .value_or(TransferManager::kDefaultMaxConcurrent);
    // A missing or non-integer setting has already become the default; this catches the rest, so a
    // stored 0 or -3 runs one transfer at a time.
    m_transfers->setMaxConcurrent(qMax(limit, 1));

    // The destructor removes the hook first, so it never outlives the model.
    m_transfers->setOnTransferCompleted([this](const std::shared_ptr<Transfer> &transfer) {
        if (transfer->kind() == Transfer::Kind::Upload)
            m_browser->refreshSoon();
    });
}

AppModel::AppModel() : AppModel(std::make_shared<TimerSleeper>()) {}

AppModel::~AppModel()
{
    // The hook goes before cancelAll, so no transfer that ends from here on calls into the
    // browser. finishAllTasks runs in the destructor's body because the tasks still use members
    // that are destroyed after it.
    m_transfers->setOnTransferCompleted({});
    m_transfers->cancelAll();
    finishAllTasks(kQuitLimit);
}

void AppModel::setBucketsByAccount(const QHash<QUuid, QList<Bucket>> &buckets)
{
    assignObserved(this, m_bucketsByAccount, buckets, &AppModel::bucketsByAccountChanged);
}

void AppModel::setSelection(const std::optional<BucketSelection> &selection)
{
    if (m_selection != selection) {
        m_selection = selection;
        Q_EMIT selectionChanged();
    }
    // Runs outside the comparison, so selecting the same bucket again reopens it. A slot directly
    // connected to selectionChanged runs before this and still finds the browser at its former
    // place.
    handOverSelection();
}

void AppModel::setSheet(const std::optional<AppSheet> &sheet)
{
    assignObserved(this, m_sheet, sheet, &AppModel::sheetChanged);
}

void AppModel::setAlertMessage(const std::optional<QString> &message)
{
    assignObserved(this, m_alertMessage, message, &AppModel::alertMessageChanged);
}

void AppModel::setConfirmDeleteBucket(const std::optional<BucketDeletion> &deletion)
{
    assignObserved(this, m_confirmDeleteBucket, deletion, &AppModel::confirmDeleteBucketChanged);
}

void AppModel::setHelpTopic(const std::optional<HelpTopic> &topic)
{
    assignObserved(this, m_helpTopic, topic, &AppModel::helpTopicChanged);
}

std::optional<Account> AppModel::account(const QUuid &id) const
{
    return m_accounts->account(id);
}

void AppModel::loadBuckets(const Account &account, bool force)
{
    // An empty list counts as cached too, since only the presence of the key is tested: an account
    // without buckets is not listed again on each call.
    if (!force && m_bucketsByAccount.contains(account.id))
        return;
    if (m_loadingBuckets.contains(account.id)) {
        // The running listing may have started before what the caller knows of (a bucket just
        // created): a forced reload runs once more after it.
        if (force)
            m_reloadAfterListing.insert(account.id);
        return;
    }
    // The coroutine starts running inside the call below, so the flag and the cleared error must
    // be in place first. A cached list stays visible during a forced reload.
    setLoading(account.id, true);
    setBucketError(account.id, std::nullopt);
    listBuckets(account, m_tasks.token());
}

void AppModel::deleteBucket(const Bucket &bucket, const Account &account)
{
    removeBucket(bucket, account, m_tasks.token());
}

void AppModel::removeAccount(const Account &account)
{
    if (m_selection && m_selection->accountID == account.id)
        setSelection(std::nullopt);
    if (m_bucketsByAccount.contains(account.id)) {
        m_bucketsByAccount.remove(account.id);
        Q_EMIT bucketsByAccountChanged();
    }
    // Both removals run before either result is looked at, so a failed write of the favorites does
    // not keep the account. If both fail, the account's message is shown.
    const std::optional<QString> favoritesFailure = m_favorites->removeAll(account.id);
    const std::optional<QString> accountsFailure = m_accounts->remove(account);
    // One alert: both files sit in the same folder, so both writes tend to fail together.
    showSaveFailure(accountsFailure ? accountsFailure : favoritesFailure);
}

void AppModel::openFavorite(const Favorite &favorite)
{
    if (!account(favorite.accountID)) {
        setAlertMessage(
            QStringLiteral("The account this favorite belongs to is no longer connected."));
        return;
    }
    const BucketSelection target{favorite.accountID, favorite.bucket};
    // setSelection would reopen the bucket at its root even if it is selected already. For a
    // favorite in the open bucket only the folder changes; for one elsewhere the root opens first,
    // then the folder.
    if (m_selection != target)
        setSelection(target);
    if (m_browser->prefix() != favorite.prefix)
        m_browser->navigate(favorite.prefix);
}

void AppModel::toggleFavorite(const QUuid &accountID, const QString &bucket, const QString &prefix,
                              const QString &name)
{
    // Account, bucket and prefix identify a favorite; the name matters only when one is added.
    const std::optional<Favorite> existing = m_favorites->favorite(accountID, bucket, prefix);
    showSaveFailure(existing ? m_favorites->remove(*existing)
                             : m_favorites->add(accountID, bucket, prefix, name));
}

void AppModel::removeFavorite(const Favorite &favorite)
{
    showSaveFailure(m_favorites->remove(favorite));
}

void AppModel::moveFavorites(const QList<int> &fromOffsets, int toOffset)
{
    showSaveFailure(m_favorites->move(fromOffsets, toOffset));
}

void AppModel::showSaveFailure(const std::optional<QString> &failure)
{
    // No value means the write succeeded, and an alert that is already up stays.
    if (failure)
        setAlertMessage(failure);
}

void AppModel::accountAdded(const Account &account)
{
    // Only one id is remembered, so a second account connected before the first one's list arrives
    // takes its place. A failed listing keeps the id, and the next successful one may still select
    // a bucket.
    m_autoSelectAccountID = account.id;
    loadBuckets(account, true);
}

// The account is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first co_await.
QCoro::Task<> AppModel::listBuckets(Account account, std::stop_token stop)
{
    // The task always finishes its writes, unless the model stopped it (at quit) by the time the
    // reply arrives. The listing starts once the account's secret has arrived.
    try {
        auto made = m_accounts->client(account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        // The lambda holds its own shared_ptr, which keeps the client alive while the pool works.
        // Listing also hands over the stop token; the delete and create requests do not.
        auto request = runOnPool([client, stop] { return client->listBuckets(stop); });
        const QList<Bucket> buckets = co_await request;
        if (stop.stop_requested())
            co_return;
        setBuckets(account.id, buckets);
        if (m_autoSelectAccountID == account.id) {
            // Used up by the first list that arrives, even if that list is empty or something is
            // selected by then, so a later reload does not move the selection.
            m_autoSelectAccountID.reset();
            if (!m_selection && !buckets.isEmpty())
                setSelection(BucketSelection{account.id, buckets.first().name});
        }
    } catch (const std::exception &error) {
        if (stop.stop_requested())
            co_return;
        setBucketError(account.id, errorText(error));
    }
    // Must come before the repeat below: with the flag still set, loadBuckets would only note
    // another reload and start nothing. Three forced calls during one listing leave one entry in
    // the set, hence one repeat.
    setLoading(account.id, false);
    if (m_reloadAfterListing.remove(account.id)) {
        // Looked up again because the account may have been changed or removed while the listing
        // ran.
        if (const std::optional<Account> current = this->account(account.id))
            loadBuckets(*current, true);
    }
}

QCoro::Task<> AppModel::removeBucket(Bucket bucket, Account account, std::stop_token stop)
{
    try {
        auto made = m_accounts->client(account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        auto request = runOnPool([client, name = bucket.name] { client->deleteBucket(name); });
        co_await request;
    } catch (const std::exception &error) {
        if (!stop.stop_requested())
            setAlertMessage(QStringLiteral("Could not delete \u201C") + bucket.name +
                            QStringLiteral("\u201D: ") + errorText(error));
        co_return;
    }
    if (stop.stop_requested())
        co_return;
    // Compared only now, after the request: if the user has moved to another bucket meanwhile,
    // that selection stays.
    if (m_selection == BucketSelection{account.id, bucket.name})
        setSelection(std::nullopt);
    loadBuckets(account, true);
}

void AppModel::createBucket(const QUuid &accountID, const QString &name,
                            const std::optional<QString> &locationHint)
{
    // Set before the task starts; a task that failed at once would otherwise have its error
    // overwritten by this running state.
    setBucketCreation(BucketCreation{accountID, name, true, std::nullopt});
    runCreateBucket(accountID, name, locationHint, m_tasks.token());
}

QCoro::Task<> AppModel::runCreateBucket(QUuid accountID, QString name,
                                        std::optional<QString> locationHint, std::stop_token stop)
{
    // Runs to its end when the sheet that asked for it has closed, and still selects its bucket.
    try {
        auto made = m_accounts->client(accountID);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        auto request =
            runOnPool([client, name, locationHint] { client->createBucket(name, locationHint); });
        co_await request;
    } catch (const std::exception &error) {
        if (!stop.stop_requested())
            setBucketCreation(BucketCreation{accountID, name, false, errorText(error)});
        co_return;
    }
    if (stop.stop_requested())
        co_return;
    setBucketCreation(BucketCreation{accountID, name, false, std::nullopt});
    // If the account was removed during the request, the creation still counts as done, but
    // nothing is reloaded or selected. The selection goes by name and does not wait for the new
    // list.
    if (const std::optional<Account> current = account(accountID)) {
        loadBuckets(*current, true);
        setSelection(BucketSelection{accountID, name});
    }
}

void AppModel::setBucketCreation(const std::optional<BucketCreation> &creation)
{
    assignObserved(this, m_bucketCreation, creation, &AppModel::bucketCreationChanged);
}

void AppModel::handOverSelection()
{
    if (!m_selection) {
        m_browser->close();
        return;
    }
    // Fetches the account's current record each time. If it is gone the browser closes, but
    // m_selection keeps its value.
    const std::optional<Account> selected = account(m_selection->accountID);
    if (!selected) {
        m_browser->close();
        return;
    }
    m_browser->open(*selected, m_selection->bucketName);
}

void AppModel::setBuckets(const QUuid &accountID, const QList<Bucket> &buckets)
{
    const auto existing = m_bucketsByAccount.constFind(accountID);
    // A first empty list passes this test, since there is no entry yet, and is stored as loaded.
    if (existing != m_bucketsByAccount.constEnd() && *existing == buckets)
        return;
    m_bucketsByAccount.insert(accountID, buckets);
    Q_EMIT bucketsByAccountChanged();
}

void AppModel::setBucketError(const QUuid &accountID, const std::optional<QString> &error)
{
    // Signals for a new or different text and for the removal of an existing one; repeating a text
    // or clearing where none is stored stays silent.
    if (error) {
        const auto existing = m_bucketErrors.constFind(accountID);
        if (existing != m_bucketErrors.constEnd() && *existing == *error)
            return;
        m_bucketErrors.insert(accountID, *error);
    } else if (!m_bucketErrors.remove(accountID)) {
        return;
    }
    Q_EMIT bucketErrorsChanged();
}

void AppModel::setLoading(const QUuid &accountID, bool loading)
{
    // Set membership is the flag itself, so equality means there is nothing to change or to
    // signal.
    if (m_loadingBuckets.contains(accountID) == loading)
        return;
    if (loading)
        m_loadingBuckets.insert(accountID);
    else
        m_loadingBuckets.remove(accountID);
    Q_EMIT loadingBucketsChanged();
}
