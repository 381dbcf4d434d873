#pragma once

#include "core/accounts/account.h"
#include "core/accounts/favorite.h"
#include "core/async/taskguard.h"
#include "core/s3/bucket.h"
#include "ui/model/appsheet.h"
#include "ui/model/bucketselection.h"
#include "ui/model/helptopic.h"
#include "ui/model/shellservices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class AccountStore;
class BrowserModel;
class FavoritesStore;
class Sleeper;
class TransferManager;

// The central state of the application, one instance for the whole process, shared by every
// window: the account and favorites stores, the transfer queue and the browser, and around them
// each account's bucket list with its loading and error state, the selected bucket, the open
// sheet, the alert, the bucket awaiting a delete confirmation and the help topic. Touches no
// widget. Lives on the GUI thread; bucket listing and deletion run as GUI-thread tasks whose
// requests go to the I/O pool. Every observed field signals only when its value changes.
class AppModel : public QObject
{
    Q_OBJECT

public:
    // The bucket that "Delete Bucket…" picked and the confirmation is asked for.
    struct BucketDeletion
    {
        Account account;
        Bucket bucket;
        bool operator==(const BucketDeletion &) const = default;
    };

    // The bucket "Create Bucket" asked for last: whether its request runs, and the text of its
    // failure.
    struct BucketCreation
    {
        QUuid accountID;
        QString name;
        bool isCreating = false;
        std::optional<QString> error;
        bool operator==(const BucketCreation &) const = default;
    };

    static constexpr char kMaxConcurrentTransfersKey[] = "maxConcurrentTransfers";

    // How long quitting waits for the I/O pool's work: an abort of a multipart upload sent at
    // quit may wait on a dead network.
    static constexpr std::chrono::milliseconds kQuitLimit{3000};

    // Reads the account and favorites files, builds the queue and the browser, applies the
    // stored transfer limit and installs the completion hook. Cannot fail. `sleeper` is how the
    // browser's refresh debounce waits.
    explicit AppModel(std::shared_ptr<Sleeper> sleeper, QObject *parent = nullptr);
    // The same with every desktop service the browser uses (clock, clipboard, panels).
    explicit AppModel(const ShellServices &services, QObject *parent = nullptr);
    AppModel();
    // The application's end: cancels every transfer and finishes every task (finishAllTasks).
    ~AppModel() override;

    AccountStore *accounts() const { return m_accounts.get(); }
    TransferManager *transfers() const { return m_transfers.get(); }
    FavoritesStore *favorites() const { return m_favorites.get(); }
    BrowserModel *browser() const { return m_browser.get(); }

    // The last list loaded per account id; no entry: never loaded, or dropped.
    const QHash<QUuid, QList<Bucket>> &bucketsByAccount() const { return m_bucketsByAccount; }
    // The connect-account sheet drops an edited account's entry before it reloads.
    void setBucketsByAccount(const QHash<QUuid, QList<Bucket>> &buckets);
    // The text of each account's last failed listing; cleared when a listing starts.
    const QHash<QUuid, QString> &bucketErrors() const { return m_bucketErrors; }
    // Accounts whose listing is under way.
    const QSet<QUuid> &loadingBuckets() const { return m_loadingBuckets; }

    const std::optional<BucketSelection> &selection() const { return m_selection; }
    // Every assignment, also of the current value, re-points the browser: no selection or a
    // gone account closes it, otherwise it opens the bucket's root and lists it.
    void setSelection(const std::optional<BucketSelection> &selection);

    const std::optional<AppSheet> &sheet() const { return m_sheet; }
    void setSheet(const std::optional<AppSheet> &sheet);
    const std::optional<QString> &alertMessage() const { return m_alertMessage; }
    void setAlertMessage(const std::optional<QString> &message);
    const std::optional<BucketDeletion> &confirmDeleteBucket() const
    {
        return m_confirmDeleteBucket;
    }
    void setConfirmDeleteBucket(const std::optional<BucketDeletion> &deletion);
    const std::optional<HelpTopic> &helpTopic() const { return m_helpTopic; }
    void setHelpTopic(const std::optional<HelpTopic> &topic);

    // The first connected account with this id.
    std::optional<Account> account(const QUuid &id) const;

    // Lists the account's buckets unless its list is cached (without force) or being listed; a
    // forced call during a listing lists once more after it. Returns at once; the list or the
    // error text arrives later.
    void loadBuckets(const Account &account, bool force);
    // Deletes the bucket (already confirmed); a failure goes to the alert. Returns at once.
    void deleteBucket(const Bucket &bucket, const Account &account);
    // Creates the bucket in the account (its current record); on success reloads the account's
    // list and selects the bucket. Runs on when the sheet that asked has closed. Returns at once;
    // bucketCreation() follows it.
    void createBucket(const QUuid &accountID, const QString &name,
                      const std::optional<QString> &locationHint);
    const std::optional<BucketCreation> &bucketCreation() const { return m_bucketCreation; }
    // Removes the account, its favorites and its cached list, with no confirmation. A failed
    // write of the account or favorites file goes to the alert; the removal stands for the run.
    void removeAccount(const Account &account);
    // Shows the favorite's bucket and folder; a favorite of a gone account raises the alert.
    void openFavorite(const Favorite &favorite);
    // Removes the favorite of that place, or adds one named `name` at the end. These three
    // change the favorites for the run; a failed write of their file goes to the alert.
    void toggleFavorite(const QUuid &accountID, const QString &bucket, const QString &prefix,
                        const QString &name);
    void removeFavorite(const Favorite &favorite);
    // Moves the favorites at `fromOffsets` before the one at `toOffset` (FavoritesStore::move).
    void moveFavorites(const QList<int> &fromOffsets, int toOffset);
    // A new account was connected: its first bucket is selected when its list arrives and
    // nothing is selected by then.
    void accountAdded(const Account &account);

Q_SIGNALS:
    void bucketsByAccountChanged();
    void bucketErrorsChanged();
    void loadingBucketsChanged();
    void selectionChanged();
    void sheetChanged();
    void alertMessageChanged();
    void confirmDeleteBucketChanged();
    void helpTopicChanged();
    void bucketCreationChanged();

private:
    QCoro::Task<> listBuckets(Account account, std::stop_token stop);
    QCoro::Task<> removeBucket(Bucket bucket, Account account, std::stop_token stop);
    QCoro::Task<> runCreateBucket(QUuid accountID, QString name,
                                  std::optional<QString> locationHint, std::stop_token stop);
    void handOverSelection();
    void showSaveFailure(const std::optional<QString> &failure);
    void setBucketCreation(const std::optional<BucketCreation> &creation);

    void setBuckets(const QUuid &accountID, const QList<Bucket> &buckets);
    void setBucketError(const QUuid &accountID, const std::optional<QString> &error);
    void setLoading(const QUuid &accountID, bool loading);

    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<TransferManager> m_transfers;
    std::unique_ptr<FavoritesStore> m_favorites;

    QHash<QUuid, QList<Bucket>> m_bucketsByAccount;
    QHash<QUuid, QString> m_bucketErrors;
    QSet<QUuid> m_loadingBuckets;
    // Accounts whose forced reload came while a listing ran: listed again once it ends.
    QSet<QUuid> m_reloadAfterListing;
    std::optional<BucketSelection> m_selection;
    std::optional<AppSheet> m_sheet;
    std::optional<QString> m_alertMessage;
    std::optional<BucketDeletion> m_confirmDeleteBucket;
    std::optional<HelpTopic> m_helpTopic = HelpTopic::GettingStarted;
    std::optional<QUuid> m_autoSelectAccountID;
    std::optional<BucketCreation> m_bucketCreation;
    // The bucket listings, creations and deletions under way.
    TaskGuard m_tasks;

    // Last, so it goes first: it refers to the stores above.
    std::unique_ptr<BrowserModel> m_browser;
};
