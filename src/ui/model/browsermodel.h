#pragma once

#include "core/accounts/account.h"
#include "core/async/taskguard.h"
#include "ui/model/browseritem.h"
#include "ui/model/browserviewmode.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

class AccountStore;
class Sleeper;
class TransferManager;

// The bucket browser's state: which account, bucket and folder it shows, the listing of that
// folder (filled page by page), the back and forward history and the view mode. One instance,
// made and owned by AppModel. Touches no widget, so it runs headless. Lives on the GUI thread;
// listings run as GUI-thread tasks whose requests go to the I/O pool. Every observed field
// signals only when its value changes.
class BrowserModel : public QObject
{
    Q_OBJECT

public:
    // One crumb of the path bar: its label and the prefix it leads to.
    struct Breadcrumb
    {
        QString label;
        QString prefix;
        bool operator==(const Breadcrumb &) const = default;
    };

    static constexpr char kViewModeKey[] = "browserViewMode";
    static constexpr int kPageSize = 1000;
    static constexpr std::chrono::milliseconds kRefreshDelay{600};

    // The view mode comes from the user default; nothing is listed until open().
    BrowserModel(AccountStore *accounts, TransferManager *transfers,
                 std::shared_ptr<Sleeper> sleeper, QObject *parent = nullptr);
    ~BrowserModel() override;

    AccountStore *accounts() const { return m_accounts; }
    TransferManager *transfers() const { return m_transfers; }

    // Both set (a bucket is open) or both absent.
    const std::optional<Account> &account() const { return m_account; }
    const std::optional<QString> &bucket() const { return m_bucket; }
    // "" at the bucket root, else a folder key ending in "/".
    const QString &prefix() const { return m_prefix; }
    // Everything listed so far: each page's folders, then its files, page after page.
    const QList<BrowserItem> &items() const { return m_items; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Keys of the selected items.
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &selection);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    BrowserViewMode viewMode() const { return m_viewMode; }
    // A real change is stored under "browserViewMode"; setting the current mode does nothing.
    void setViewMode(BrowserViewMode mode);

    // Prefixes, most recent last.
    const QStringList &backStack() const { return m_backStack; }
    const QStringList &forwardStack() const { return m_forwardStack; }
    bool canGoBack() const { return !m_backStack.isEmpty(); }
    bool canGoForward() const { return !m_forwardStack.isEmpty(); }
    // (bucket, ""), then one crumb per folder of the prefix; empty without a bucket.
    QList<Breadcrumb> breadcrumbs() const;

    // Shows the bucket's root with empty history, selection and filter, and lists it; also when
    // that bucket is already shown.
    void open(const Account &account, const QString &bucket);
    // Shows nothing: the listing stops, items and selection go; history and filter stay.
    void close();
    // Lists the shown folder again, from an empty list; the previous listing is cancelled and
    // nothing it receives later is shown. Does nothing without a bucket.
    void load();
    // Goes to `prefix`, putting the current one on the back history (also when equal).
    void navigate(const QString &prefix);
    void goBack();
    void goForward();
    // To the enclosing folder; nothing at the root.
    void goUp();
    // One load() 0.6 s after the last of a burst of calls, of whatever is shown by then.
    void refreshSoon();

Q_SIGNALS:
    void accountChanged();
    void bucketChanged();
    void prefixChanged();
    void itemsChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void selectionChanged();
    void searchTextChanged();
    void viewModeChanged();
    void backStackChanged();
    void forwardStackChanged();

private:
    QCoro::Task<> list(Account account, QString bucket, QString prefix, std::stop_token stop);
    QCoro::Task<> reloadAfterDelay(std::shared_ptr<Sleeper> sleeper, std::stop_token stop);

    void setAccount(const std::optional<Account> &account);
    void setBucket(const std::optional<QString> &bucket);
    void setPrefix(const QString &prefix);
    void setItems(const QList<BrowserItem> &items);
    void setLoading(bool loading);
    void setErrorMessage(const std::optional<QString> &message);
    void setBackStack(const QStringList &stack);
    void setForwardStack(const QStringList &stack);
    using StackSetter = void (BrowserModel::*)(const QStringList &);
    // Back and forward are one move with the two stacks exchanged: the newest prefix of `from`
    // becomes current, and the current one goes onto `to`.
    void stepThroughHistory(const QStringList &from, StackSetter setFrom, const QStringList &to,
                            StackSetter setTo);

    AccountStore *const m_accounts;
    TransferManager *const m_transfers;
    const std::shared_ptr<Sleeper> m_sleeper;

    std::optional<Account> m_account;
    std::optional<QString> m_bucket;
    QString m_prefix;
    QList<BrowserItem> m_items;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QSet<QString> m_selection;
    QString m_searchText;
    BrowserViewMode m_viewMode = BrowserViewMode::List;
    QStringList m_backStack;
    QStringList m_forwardStack;

    // The latest listing and the pending delayed reload; a stop request cancels them.
    TaskGuard m_listTask;
    TaskGuard m_refreshDebounce;
};
