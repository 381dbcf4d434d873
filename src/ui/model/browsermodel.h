#pragma once

#include "core/accounts/account.h"
#include "core/async/taskguard.h"
#include "ui/model/browseritem.h"
#include "ui/model/browserrow.h"
#include "ui/model/browserviewmode.h"
#include "ui/model/shellservices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class AccountStore;
class BrowserLevel;
class DownloadFolder;
class R2Client;
class Sleeper;
class TransferManager;
struct S3Object;

// The bucket browser's state and operations: which account, bucket and folder it shows, the
// listing of that folder (filled page by page), the rows the views show (filtered, sorted, with
// expanded folders nested), the selection, the back and forward history, the view mode, and the
// operations on the bucket (new folder, delete, rename, upload, download, preview, links). One
// instance, made and owned by AppModel. Touches no widget, so it runs headless; the desktop is
// reached only through ShellServices. Lives on the GUI thread; its tasks run on the GUI thread
// and send their requests to the I/O pool. Every observed field signals only when it changes.
//
// Following the rows from a view adapter (a QAbstractItemModel over displayedRows() or
// displayedItems()):
// - Rows are indexes into the listed levels (BrowserRow), not copies: read an item through
//   BrowserRow::item() only for the cells being painted, and find a key's row with rowOfKey() (or
//   displayedItemIndex()), which answer in constant time.
// - rowsAboutToBeReset() / rowsReset(): everything shown was replaced (a new listing starts, the
//   browser closes): beginResetModel() / endResetModel().
// - rowsAboutToChange() / rowsChanged(): rows were added, removed or moved while the keys of the
//   others stayed (a later page, an unfolded folder, a collapse, a new sort or filter): emit
//   layoutAboutToBeChanged() and remember the key of each persistent index, then on rowsChanged()
//   point each one at rowOfKey() (or displayedItemIndex()) of its key, or at nothing when the key
//   is gone, and emit layoutChanged(). Selection and scroll position thus stay on their items.
// - expandedFoldersChanged() / loadingFoldersChanged() repaint the folder rows (chevron, spinner).
// Rows change only between the two signals of a pair; do not read them in between.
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
    static constexpr char kMultipartThresholdKey[] = "multipartThresholdMB";
    static constexpr char kDownloadFolderKey[] = "downloadFolder";
    static constexpr int kPageSize = 1000;
    static constexpr int kUnfoldLimit = 25000;
    static constexpr qint64 kDefaultMultipartThreshold = 209715200;
    static constexpr std::chrono::milliseconds kRefreshDelay{600};

    // The view mode comes from the user default; nothing is listed until open(). The clock, the
    // clipboard and the panels come from `services`.
    BrowserModel(AccountStore *accounts, TransferManager *transfers, ShellServices services,
                 QObject *parent = nullptr);
    ~BrowserModel() override;

    AccountStore *accounts() const { return m_accounts; }
    TransferManager *transfers() const { return m_transfers; }

    // Both set (a bucket is open) or both absent. Requests use the account store's current
    // record of this account's id, so an edit made meanwhile is honoured.
    const std::optional<Account> &account() const { return m_account; }
    const std::optional<QString> &bucket() const { return m_bucket; }
    // "" at the bucket root, else a folder key ending in "/".
    const QString &prefix() const { return m_prefix; }
    // Everything listed so far: each page's folders, then its files, page after page. Made on
    // each call; itemCount() is the count alone.
    QList<BrowserItem> items() const;
    qsizetype itemCount() const;
    // How many of them are folders.
    qsizetype folderCount() const;
    bool isLoading() const { return m_isLoading; }
    // Why the top-level listing failed ("Could Not Load" over the listing); cleared by load().
    const std::optional<QString> &listingError() const { return m_listingError; }
    // Every other message (a failed child listing, the unfold limit, folder, delete, rename,
    // upload, download and preview results), shown in a bar above the rows; cleared by load().
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // The view's message bar closes it.
    void clearErrorMessage();

    // Keys of the selected items; keys not displayed stay but are not acted on.
    const QSet<QString> &selection() const { return m_selection; }
    // Whether selectedItems() has any: what enables the commands on the selection. It changes
    // with selectionChanged(), rowsChanged(), rowsReset() and viewModeChanged().
    bool hasSelectedItems() const;
    void setSelection(const QSet<QString> &selection);
    // The filter: names containing it, compared canonically and caselessly (CaselessName); used
    // as typed.
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const BrowserSortOrder &sortOrder() const { return m_sortOrder; }
    void setSortOrder(const BrowserSortOrder &order);

    BrowserViewMode viewMode() const { return m_viewMode; }
    // A real change is stored under "browserViewMode"; setting the current mode does nothing.
    // Tree unfolds the listed level; icons drops the selected keys the grid can never show, those
    // below a folder of the listed level (children of unfolded folders).
    void setViewMode(BrowserViewMode mode);

    // The listed level with expanded folders' children nested, each level sorted on its own with
    // folders first, then filtered row by row (a matching child stays at its depth).
    const QList<BrowserRow> &displayedRows() const;
    // The row showing the key, or -1.
    int rowOfKey(const QString &key) const;
    // The listed level only, filtered and sorted, all at depth 0: the icons grid.
    const QList<BrowserRow> &displayedItems() const;
    // The position of the key in displayedItems(), or -1.
    int displayedItemIndex(const QString &key) const;
    // The selected items among the displayed rows (the grid's items in icons mode), in row order.
    QList<BrowserItem> selectedItems() const;

    // Folder keys shown open, and those whose children are being listed.
    const QSet<QString> &expandedFolders() const { return m_expandedFolders; }
    const QSet<QString> &loadingFolders() const { return m_loadingFolders; }
    bool isExpandingAll() const { return m_isExpandingAll; }
    // Opens or closes a folder row; the first opening lists its children. Files: nothing.
    void toggleExpanded(const BrowserItem &item);
    // Unfolds every folder below the listed level, breadth first, until 25,000 items are counted.
    // Nothing without a bucket or while loading.
    void expandAll();

    // Prefixes, most recent last.
    const QStringList &backStack() const { return m_backStack; }
    const QStringList &forwardStack() const { return m_forwardStack; }
    bool canGoBack() const { return m_bucket && !m_backStack.isEmpty(); }
    bool canGoForward() const { return m_bucket && !m_forwardStack.isEmpty(); }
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
    // Both do nothing while no bucket is open.
    void goBack();
    void goForward();
    // To the enclosing folder, with the folder it left selected; nothing at the root.
    void goUp();
    // One load() 0.6 s after the last of a burst of calls, of whatever is shown by then.
    void refreshSoon();

    // Stores the empty marker of prefix + name, then reloads.
    void createFolder(const QString &name);
    // Deletes files and whole folders (everything below them first, then their own key), item by
    // item in the given order, then empties the selection and reloads.
    void deleteItems(const QList<BrowserItem> &items);
    // Renames a file or a folder by copying and deleting; a failed copy removes what it made.
    // Always reloads, then shows the failure.
    void rename(const BrowserItem &item, const QString &newName);

    // Fetches a file into the preview cache (reusing the copy of a non-empty ETag) and sets
    // quickLookUrl(). Folders: nothing.
    void quickLook(const BrowserItem &item);
    // The local file to preview; the preview sets it back to none when it closes.
    const std::optional<QUrl> &quickLookUrl() const { return m_quickLookUrl; }
    void setQuickLookUrl(const std::optional<QUrl> &url);
    // A download link valid for `seconds`, signed now; none for a folder or without a client.
    std::optional<QUrl> presignedUrl(const BrowserItem &item, qint64 seconds) const;
    // Puts that link on the clipboard as plain text; false (clipboard untouched) when none.
    bool copyPresignedUrl(const BrowserItem &item, qint64 seconds);

    // Asks the panels for files and folders, then uploads them. Nothing without a bucket.
    void uploadPanel();
    // Uploads local files, and regular files found in local folders, into the shown folder.
    // Entries that would give a key already given in this call are skipped and reported.
    void upload(const QStringList &paths);
    // Asks the panels for a folder, then downloads the items into it. Nothing for no items.
    void downloadPanel(const QList<BrowserItem> &items);
    // Files go directly into the folder; a folder's objects keep their path relative to the
    // shown folder. Nothing is overwritten: a taken name gets the next free one.
    void download(const QList<BrowserItem> &items, const QString &folder);

Q_SIGNALS:
    void accountChanged();
    void bucketChanged();
    void prefixChanged();
    void itemsChanged();
    void isLoadingChanged();
    void listingErrorChanged();
    void errorMessageChanged();
    void selectionChanged();
    void searchTextChanged();
    void sortOrderChanged();
    void viewModeChanged();
    void backStackChanged();
    void forwardStackChanged();
    void expandedFoldersChanged();
    void loadingFoldersChanged();
    void isExpandingAllChanged();
    void quickLookUrlChanged();
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToChange();
    void rowsChanged();

private:
    // What a task started now must keep using, also when the browser moves on.
    struct Target
    {
        Account account;
        QString bucket;
    };

    QCoro::Task<> list(Target target, QString prefix, std::stop_token stop);
    QCoro::Task<> reloadAfterDelay(std::shared_ptr<Sleeper> sleeper, std::stop_token stop);
    QCoro::Task<> loadChildren(QString key);
    QCoro::Task<> unfold(std::stop_token stop);
    QCoro::Task<> runCreateFolder(Target target, QString key);
    QCoro::Task<> runDelete(Target target, QList<BrowserItem> items);
    QCoro::Task<> runRename(Target target, BrowserItem item, QString newKey);
    QCoro::Task<> runQuickLook(std::shared_ptr<R2Client> client, QString bucket, BrowserItem item,
                               QString destination);
    // What the folder downloads of one download call left out, told together.
    struct FolderDownloadReport;
    QCoro::Task<> runFolderDownload(std::shared_ptr<R2Client> client, QString bucket,
                                    QString folderKey, QString shownPrefix,
                                    std::shared_ptr<DownloadFolder> folder,
                                    std::shared_ptr<FolderDownloadReport> report);

    // The store's client of the account's id (its current record), for the synchronous
    // operations on a shown, and so listed, bucket; throws as the store does, or when the
    // account's secret has not been read. Tasks await AccountStore::client() instead.
    std::shared_ptr<R2Client> clientFor(const Account &account) const;
    // The same for a command the user gave: none, with the message bar saying why, when the
    // client cannot be had.
    std::shared_ptr<R2Client> clientForCommand(const Account &account);
    std::optional<Target> target() const;
    void enqueueDownload(const std::shared_ptr<R2Client> &client, const QString &bucket,
                         const S3Object &object, const std::shared_ptr<DownloadFolder> &folder,
                         const QString &relativePath);

    // Empties the listing and the expansion inside one pair of reset signals.
    void resetListing();
    void resetExpansion();
    // Runs a change of what the rows are made of inside one pair of change signals.
    void changeRows(const std::function<void()> &change);
    void rebuildRows() const;
    void rebuildItems() const;
    // The level holding the key: the listed one or a cached child level; null for none.
    const BrowserLevel *levelOf(const QString &key) const;

    void setAccount(const std::optional<Account> &account);
    void setBucket(const std::optional<QString> &bucket);
    void setPrefix(const QString &prefix);
    void setLoading(bool loading);
    void setListingError(const std::optional<QString> &message);
    void setErrorMessage(const std::optional<QString> &message);
    void setBackStack(const QStringList &stack);
    void setForwardStack(const QStringList &stack);
    void setFolderExpanded(const QString &key, bool expanded);
    void setLoadingFolders(const QSet<QString> &folders);
    void setExpandingAll(bool expanding);
    using StackSetter = void (BrowserModel::*)(const QStringList &);
    // Back and forward are one move with the two stacks exchanged: the newest prefix of `from`
    // becomes current, and the current one goes onto `to`.
    void stepThroughHistory(const QStringList &from, StackSetter setFrom, const QStringList &to,
                            StackSetter setTo);

    AccountStore *const m_accounts;
    TransferManager *const m_transfers;
    const ShellServices m_services;

    std::optional<Account> m_account;
    std::optional<QString> m_bucket;
    QString m_prefix;
    bool m_isLoading = false;
    std::optional<QString> m_listingError;
    std::optional<QString> m_errorMessage;
    QSet<QString> m_selection;
    QString m_searchText;
    BrowserSortOrder m_sortOrder;
    BrowserViewMode m_viewMode = BrowserViewMode::List;
    QStringList m_backStack;
    QStringList m_forwardStack;
    std::optional<QUrl> m_quickLookUrl;

    // The tree expansion. A generation raised by every reset tells a child listing whether the
    // state it was started for is still the one shown.
    QSet<QString> m_expandedFolders;
    QSet<QString> m_loadingFolders;
    bool m_isExpandingAll = false;
    quint64 m_expansionGeneration = 0;

    // The listed level and the cached child levels, each with its sort keys.
    std::unique_ptr<BrowserLevel> m_level;
    QHash<QString, std::shared_ptr<BrowserLevel>> m_childCache;

    // Derived rows, rebuilt lazily after a change, and each shown item's row, found lazily.
    QString m_foldedSearchText;
    mutable bool m_rowsStale = true;
    mutable QList<BrowserRow> m_rows;
    mutable QList<BrowserRow> m_displayedItems;
    // Per level, the row of each of its items (-1: none); valid in the generation it was filled.
    struct RowPlaces
    {
        quint64 generation = 0;
        std::vector<int> rows;
    };
    mutable QHash<const BrowserLevel *, RowPlaces> m_rowOfIndex;
    mutable quint64 m_rowIndexGeneration = 0;
    mutable std::vector<int> m_itemOfIndex;
    mutable bool m_itemsStale = true;
    // Whether the grid's items are the rows themselves (no folder unfolded when they were made).
    mutable bool m_itemsAreRows = true;
    mutable bool m_rowIndexStale = true;
    mutable bool m_itemIndexStale = true;

    // The latest listing, unfold walk and pending delayed reload; a stop request cancels them.
    TaskGuard m_listTask;
    TaskGuard m_unfoldTask;
    TaskGuard m_refreshDebounce;
    // The operations that run to their end (child listings, folders, deletes, renames, previews,
    // folder-download listings): stopped only when the model goes.
    TaskGuard m_operations;
};
