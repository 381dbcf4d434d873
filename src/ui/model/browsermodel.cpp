#include "ui/model/browsermodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/s3/objectkey.h"
#include "core/s3/objectpage.h"
#include "core/s3/r2client.h"
#include "ui/model/appsettings.h"
#include "ui/model/browserlevel.h"
#include "ui/model/browsermodeltext.h"
#include "ui/model/caselessname.h"

#include <QLocale>

#include <qcoro/qcorosignal.h>

#include <deque>

BrowserModel::BrowserModel(AccountStore *accounts, TransferManager *transfers,
                           ShellServices services, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_transfers(transfers),
      m_services(std::move(services)), m_level(std::make_unique<BrowserLevel>())
{
    const std::optional<QString> stored = AppSettings::string(QString::fromLatin1(kViewModeKey));
    m_viewMode =
        browserViewModeFromRawValue(stored.value_or(QString())).value_or(BrowserViewMode::List);
}

// The guards stop the tasks still suspended, which check their token before they touch the model
// again.
BrowserModel::~BrowserModel() = default;

QList<BrowserItem> BrowserModel::items() const
{
    QList<BrowserItem> items;
    items.reserve(m_level->size());
    for (int index = 0; index < m_level->size(); ++index)
        items.append(m_level->item(index));
    return items;
}

qsizetype BrowserModel::itemCount() const
{
    return m_level->size();
}

qsizetype BrowserModel::folderCount() const
{
    return m_level->folderCount();
}

void BrowserModel::clearErrorMessage()
{
    setErrorMessage(std::nullopt);
}

void BrowserModel::setSelection(const QSet<QString> &selection)
{
    assignObserved(this, m_selection, selection, &BrowserModel::selectionChanged);
}

void BrowserModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    changeRows([&] {
        m_searchText = text;
        m_foldedSearchText = CaselessName::fold(text);
    });
    Q_EMIT searchTextChanged();
}

void BrowserModel::setSortOrder(const BrowserSortOrder &order)
{
    if (m_sortOrder == order)
        return;
    changeRows([&] { m_sortOrder = order; });
    Q_EMIT sortOrderChanged();
}

namespace {

// Whether the key lies below a folder of the level listed at `prefix`, where only a tree's
// unfolded folders show it.
bool isBelowAFolder(const QString &key, const QString &prefix)
{
    return key.size() > prefix.size() && key.startsWith(prefix) && ObjectKey::parent(key) != prefix;
}

} // namespace

void BrowserModel::setViewMode(BrowserViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    AppSettings::setString(QString::fromLatin1(kViewModeKey), rawValue(mode));
    Q_EMIT viewModeChanged();
    if (mode == BrowserViewMode::Tree) {
        expandAll();
    } else if (mode == BrowserViewMode::Icons) {
        // Commands act on what the grid can show. Keys a filter hides, or a listing not yet
        // back, stay: the grid shows them once they match or arrive.
        QSet<QString> kept;
        for (const QString &key : std::as_const(m_selection))
            if (!isBelowAFolder(key, m_prefix))
                kept.insert(key);
        setSelection(kept);
    }
}

const QList<BrowserRow> &BrowserModel::displayedRows() const
{
    rebuildRows();
    return m_rows;
}

const BrowserLevel *BrowserModel::levelOf(const QString &key) const
{
    if (m_level->indexOf(key) >= 0)
        return m_level.get();
    const auto child = m_childCache.constFind(ObjectKey::parent(key));
    if (child == m_childCache.constEnd() || (*child)->indexOf(key) < 0)
        return nullptr;
    return child->get();
}

int BrowserModel::rowOfKey(const QString &key) const
{
    rebuildRows();
    if (m_rowIndexStale) {
        // Each level's places are refilled, not freed: a page does not allocate them again.
        ++m_rowIndexGeneration;
        const BrowserLevel *level = nullptr;
        std::vector<int> *rows = nullptr;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const BrowserRow &row = std::as_const(m_rows)[i];
            if (row.level != level) {
                level = row.level;
                RowPlaces &places = m_rowOfIndex[level];
                if (places.generation != m_rowIndexGeneration) {
                    places.generation = m_rowIndexGeneration;
                    places.rows.assign(size_t(level->size()), -1);
                }
                rows = &places.rows;
            }
            (*rows)[size_t(row.index)] = int(i);
        }
        m_rowIndexStale = false;
    }
    const BrowserLevel *level = levelOf(key);
    const auto places = m_rowOfIndex.constFind(level);
    if (places == m_rowOfIndex.constEnd() || places->generation != m_rowIndexGeneration)
        return -1;
    return places->rows[size_t(level->indexOf(key))];
}

const QList<BrowserRow> &BrowserModel::displayedItems() const
{
    rebuildItems();
    return m_itemsAreRows ? m_rows : m_displayedItems;
}

int BrowserModel::displayedItemIndex(const QString &key) const
{
    rebuildItems();
    if (m_itemsAreRows)
        return m_level->indexOf(key) < 0 ? -1 : rowOfKey(key);
    if (m_itemIndexStale) {
        m_itemOfIndex.assign(size_t(m_level->size()), -1);
        for (qsizetype i = 0; i < m_displayedItems.size(); ++i)
            m_itemOfIndex[size_t(m_displayedItems[i].index)] = int(i);
        m_itemIndexStale = false;
    }
    const int index = m_level->indexOf(key);
    return index < 0 ? -1 : m_itemOfIndex[size_t(index)];
}

bool BrowserModel::hasSelectedItems() const
{
    const bool icons = m_viewMode == BrowserViewMode::Icons;
    for (const QString &key : m_selection)
        if ((icons ? displayedItemIndex(key) : rowOfKey(key)) >= 0)
            return true;
    return false;
}

QList<BrowserItem> BrowserModel::selectedItems() const
{
    const bool icons = m_viewMode == BrowserViewMode::Icons;
    std::vector<int> rows;
    rows.reserve(size_t(m_selection.size()));
    for (const QString &key : m_selection) {
        const int row = icons ? displayedItemIndex(key) : rowOfKey(key);
        if (row >= 0)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    const QList<BrowserRow> &shown = icons ? displayedItems() : m_rows;
    QList<BrowserItem> selected;
    selected.reserve(qsizetype(rows.size()));
    for (const int row : rows)
        selected.append(shown[row].item());
    return selected;
}

void BrowserModel::rebuildRows() const
{
    if (!m_rowsStale)
        return;
    const bool filtered = !m_foldedSearchText.isEmpty();
    const bool nested = !m_expandedFolders.isEmpty();
    // Room for every row there may be, then the rows appended: this runs after every page, over
    // every row listed so far. Cleared, not freed, so the capacity grows with the listing
    // instead of being made anew. The count is a hint only: what is appended decides the size.
    qsizetype most = m_level->size();
    for (const QString &folder : m_expandedFolders) {
        const auto children = m_childCache.constFind(folder);
        if (children != m_childCache.constEnd())
            most += (*children)->size();
    }
    m_rows.clear();
    m_rows.reserve(most);

    // Each level sorted on its own, an open folder's cached children right below its row; the
    // filter then keeps matching rows at their depth.
    const auto appendLevel = [&](const auto &self, const BrowserLevel &level, int depth) -> void {
        const std::vector<bool> *matches = filtered ? &level.matches(m_foldedSearchText) : nullptr;
        for (const int index : level.order(m_sortOrder)) {
            if (!matches || (*matches)[size_t(index)])
                m_rows.append({&level, index, depth});
            if (!nested)
                continue;
            if (!level.isFolder(index))
                continue;
            const QString key = level.key(index).toString();
            if (!m_expandedFolders.contains(key))
                continue;
            const auto children = m_childCache.constFind(key);
            if (children != m_childCache.constEnd())
                self(self, **children, depth + 1);
        }
    };
    appendLevel(appendLevel, *m_level, 0);

    m_rowsStale = false;
    m_itemsStale = true;
    m_rowIndexStale = true;
    m_itemIndexStale = true;
}

void BrowserModel::rebuildItems() const
{
    rebuildRows();
    if (!m_itemsStale)
        return;
    m_displayedItems.clear();
    // Without unfolded folders the rows are the listed level's.
    m_itemsAreRows = m_expandedFolders.isEmpty();
    if (!m_itemsAreRows) {
        const std::vector<bool> *matches =
            m_foldedSearchText.isEmpty() ? nullptr : &m_level->matches(m_foldedSearchText);
        for (const int index : m_level->order(m_sortOrder))
            if (!matches || (*matches)[size_t(index)])
                m_displayedItems.append({m_level.get(), index, 0});
    }
    m_itemsStale = false;
}

void BrowserModel::changeRows(const std::function<void()> &change)
{
    Q_EMIT rowsAboutToChange();
    change();
    m_rowsStale = true;
    Q_EMIT rowsChanged();
}

void BrowserModel::resetListing()
{
    const bool hadItems = m_level->size() > 0;
    const bool hadExpanded = !m_expandedFolders.isEmpty();
    const bool hadLoading = !m_loadingFolders.isEmpty();

    Q_EMIT rowsAboutToBeReset();
    resetExpansion();
    m_level = std::make_unique<BrowserLevel>();
    m_rowOfIndex.clear();
    m_rowsStale = true;
    Q_EMIT rowsReset();

    if (hadItems)
        Q_EMIT itemsChanged();
    if (hadExpanded)
        Q_EMIT expandedFoldersChanged();
    if (hadLoading)
        Q_EMIT loadingFoldersChanged();
}

void BrowserModel::resetExpansion()
{
    // Only fields here: the caller signals the rows around it.
    m_unfoldTask.stop();
    ++m_expansionGeneration;
    m_expandedFolders.clear();
    m_loadingFolders.clear();
    m_childCache.clear();
    setExpandingAll(false);
}

QList<BrowserModel::Breadcrumb> BrowserModel::breadcrumbs() const
{
    if (!m_bucket)
        return {};
    // Up the parents, so a folder named "" ("a//") is a crumb of its own, as it is a row.
    QList<Breadcrumb> crumbs;
    for (QString folder = m_prefix; !folder.isEmpty(); folder = ObjectKey::parent(folder))
        crumbs.prepend({ObjectKey::name(folder), folder});
    crumbs.prepend({*m_bucket, QString()});
    return crumbs;
}

void BrowserModel::open(const Account &account, const QString &bucket)
{
    setAccount(account);
    setBucket(bucket);
    setPrefix(QString());
    setBackStack({});
    setForwardStack({});
    setSelection({});
    setSearchText(QString());
    load();
}

void BrowserModel::close()
{
    m_listTask.stop();
    resetListing();
    setAccount(std::nullopt);
    setBucket(std::nullopt);
    setPrefix(QString());
    setSelection({});
    setListingError(std::nullopt);
    setErrorMessage(std::nullopt);
}

void BrowserModel::load()
{
    const std::optional<Target> shown = target();
    if (!shown)
        return;
    const std::stop_token stop = m_listTask.restart();
    resetListing();
    setLoading(true);
    setListingError(std::nullopt);
    setErrorMessage(std::nullopt);
    // Runs up to its first request right here, then resumes as pages arrive.
    list(*shown, m_prefix, stop);
}

void BrowserModel::navigate(const QString &prefix)
{
    if (!m_bucket)
        return;
    setBackStack(m_backStack + QStringList{m_prefix});
    setForwardStack({});
    setPrefix(prefix);
    setSelection({});
    setSearchText(QString());
    load();
}

void BrowserModel::goBack()
{
    stepThroughHistory(m_backStack, &BrowserModel::setBackStack, m_forwardStack,
                       &BrowserModel::setForwardStack);
}

void BrowserModel::goForward()
{
    stepThroughHistory(m_forwardStack, &BrowserModel::setForwardStack, m_backStack,
                       &BrowserModel::setBackStack);
}

void BrowserModel::stepThroughHistory(const QStringList &from, StackSetter setFrom,
                                      const QStringList &to, StackSetter setTo)
{
    // Without a bucket there is nothing to go back to: the history belongs to a closed bucket.
    if (!m_bucket || from.isEmpty())
        return;
    QStringList remaining = from;
    const QString target = remaining.takeLast();
    const QStringList pushed = to + QStringList{m_prefix};
    (this->*setFrom)(remaining);
    (this->*setTo)(pushed);
    setPrefix(target);
    setSelection({});
    load();
}

void BrowserModel::goUp()
{
    if (m_prefix.isEmpty())
        return;
    const QString from = m_prefix;
    navigate(ObjectKey::parent(m_prefix));
    // The folder it came from stays selected, as file managers do.
    setSelection({from});
}

void BrowserModel::refreshSoon()
{
    reloadAfterDelay(m_services.sleeper, m_refreshDebounce.restart());
}

std::optional<BrowserModel::Target> BrowserModel::target() const
{
    if (!m_account || !m_bucket)
        return std::nullopt;
    return Target{*m_account, *m_bucket};
}

std::shared_ptr<R2Client> BrowserModel::clientFor(const Account &account) const
{
    // A shown bucket has been listed, so its account's secret has been read.
    std::shared_ptr<R2Client> client = m_accounts->readyClient(account.id);
    if (!client)
        throw CairnboxError(BrowserText::credentialsUnreadable());
    return client;
}

std::shared_ptr<R2Client> BrowserModel::clientForCommand(const Account &account)
{
    try {
        return clientFor(account);
    } catch (const std::exception &) {
        setErrorMessage(BrowserText::credentialsUnreadable());
        return nullptr;
    }
}

namespace {

// One page of the listing, requested on the I/O pool as soon as this is called.
QCoro::Task<ObjectPage> fetchPage(std::shared_ptr<R2Client> client, QString bucket, QString prefix,
                                  std::optional<QString> token, std::stop_token stop)
{
    auto request = runOnPool([client, bucket, prefix, token, stop] {
        return client->listObjects(bucket, prefix, QStringLiteral("/"), token,
                                   BrowserModel::kPageSize, stop);
    });
    ObjectPage page = co_await request;
    co_return page;
}

// A child listing's page as its level takes it in, and the token of the page after it.
struct FetchedPage
{
    ListedPage listed;
    std::optional<QString> next;
};

} // namespace

QCoro::Task<> BrowserModel::list(Target target, QString prefix, std::stop_token stop)
{
    // After every suspension the token says whether the model may still be written: a newer
    // load(), close() and the model's destruction all stop it, and a stopped task writes nothing.
    const auto fail = [this, &stop](const QString &message) {
        if (stop.stop_requested())
            return;
        setListingError(message);
        setLoading(false);
    };

    std::shared_ptr<R2Client> client;
    try {
        auto made = m_accounts->client(target.account.id);
        client = co_await made;
    } catch (const std::exception &error) {
        // Nothing may escape: the task is discarded, and the browser would stay loading.
        fail(errorText(error));
        co_return;
    }
    if (stop.stop_requested())
        co_return;

    // The request for the next page leaves as soon as this one's token is known, so the server
    // works on it while this page is published.
    QCoro::Task<ObjectPage> request = fetchPage(client, target.bucket, prefix, std::nullopt, stop);
    QSet<QString> sent;
    while (true) {
        ObjectPage page;
        try {
            page = co_await request;
        } catch (const CancelledError &) {
            co_return;
        } catch (const std::exception &error) {
            fail(errorText(error));
            co_return;
        }
        if (stop.stop_requested())
            co_return;

        // A page that gives no way on (no usable token, or one already sent) is still shown;
        // the listing then fails after it, as at a failed page.
        std::optional<QString> token;
        std::optional<QString> pagingFailure;
        try {
            token = nextPageToken(page, sent);
        } catch (const std::exception &error) {
            pagingFailure = errorText(error);
        }
        if (token)
            request = fetchPage(client, target.bucket, prefix, token, stop);
        // What the level needs of each item is worked out on the pool, while the next page is on
        // its way.
        auto preparing = runOnPool([page = std::move(page), prefix] {
            // The level of a folder holds its own children only; a prefix that is no folder
            // (never one the browser makes) keeps whatever was listed.
            return ListedPage::of(page, prefix.isEmpty() || ObjectKey::isFolder(prefix)
                                            ? std::optional<QString>(prefix)
                                            : std::nullopt);
        });
        const ListedPage listed = co_await preparing;
        if (stop.stop_requested())
            co_return;
        if (!listed.items.isEmpty()) {
            changeRows([&] { m_level->append(listed); });
            Q_EMIT itemsChanged();
        }
        if (pagingFailure) {
            fail(*pagingFailure);
            co_return;
        }
        if (!token)
            break;
    }
    setLoading(false);
    if (m_viewMode == BrowserViewMode::Tree)
        expandAll();
}

QCoro::Task<> BrowserModel::reloadAfterDelay(std::shared_ptr<Sleeper> sleeper, std::stop_token stop)
{
    auto delay = sleeper->sleep(kRefreshDelay, stop);
    co_await delay;
    if (stop.stop_requested())
        co_return;
    load();
}

void BrowserModel::toggleExpanded(const BrowserItem &item)
{
    if (!item.isFolder)
        return;
    if (m_expandedFolders.contains(item.key)) {
        setFolderExpanded(item.key, false);
        return;
    }
    setFolderExpanded(item.key, true);
    if (!m_childCache.contains(item.key))
        loadChildren(item.key);
}

void BrowserModel::expandAll()
{
    if (!m_bucket || m_isLoading)
        return;
    const std::stop_token stop = m_unfoldTask.restart();
    setExpandingAll(true);
    unfold(stop);
}

QCoro::Task<> BrowserModel::loadChildren(QString key)
{
    const std::optional<Target> shown = target();
    if (!shown || m_loadingFolders.contains(key))
        co_return;
    // The listing belongs to this expansion state: once a reset (a new listing, another bucket,
    // close) has raised the generation, its result is dropped and nothing it set is touched.
    const quint64 generation = m_expansionGeneration;
    const std::stop_token alive = m_operations.token();
    const auto current = [&] {
        return !alive.stop_requested() && m_expansionGeneration == generation;
    };
    setLoadingFolders(m_loadingFolders + QSet<QString>{key});

    std::optional<QString> failure;
    auto level = std::make_shared<BrowserLevel>();
    try {
        auto made = m_accounts->client(shown->account.id);
        const std::shared_ptr<R2Client> client = co_await made;
        if (!current())
            co_return;
        const QString bucket = shown->bucket;
        std::optional<QString> token;
        // Filled on the pool, one page after the other.
        const auto sent = std::make_shared<QSet<QString>>();
        while (true) {
            auto request = runOnPool([client, bucket, key, token, sent] {
                const ObjectPage page =
                    client->listObjects(bucket, key, QStringLiteral("/"), token, kPageSize);
                return FetchedPage{ListedPage::of(page, key), nextPageToken(page, *sent)};
            });
            const FetchedPage page = co_await request;
            if (!current())
                co_return;
            level->append(page.listed);
            token = page.next;
            if (!token)
                break;
        }
    } catch (const CancelledError &) {
        failure = QString();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!current())
        co_return;

    QSet<QString> loading = m_loadingFolders;
    loading.remove(key);
    if (failure) {
        // The folder closes; a cancellation says nothing.
        setFolderExpanded(key, false);
        setLoadingFolders(loading);
        if (!failure->isEmpty())
            setErrorMessage(*failure);
        co_return;
    }
    if (m_expandedFolders.contains(key))
        changeRows([&] { m_childCache.insert(key, level); });
    else
        m_childCache.insert(key, level);
    setLoadingFolders(loading);
}

QCoro::Task<> BrowserModel::unfold(std::stop_token stop)
{
    const std::stop_token alive = m_operations.token();
    const quint64 generation = m_expansionGeneration;
    const auto capMessage = [] {
        return QStringLiteral("Tree view stopped unfolding after ") +
               QLocale().toString(qint64(kUnfoldLimit)) + QStringLiteral(" items.");
    };

    std::deque<QString> queue;
    for (int index = 0; index < m_level->size(); ++index)
        if (m_level->isFolder(index))
            queue.push_back(m_level->key(index).toString());
    qsizetype count = m_level->size();
    bool capped = false;

    while (!queue.empty()) {
        if (count >= kUnfoldLimit) {
            capped = true;
            break;
        }
        if (stop.stop_requested())
            break;
        const QString folder = queue.front();
        queue.pop_front();
        setFolderExpanded(folder, true);
        if (!m_childCache.contains(folder)) {
            if (m_loadingFolders.contains(folder)) {
                // Listed already by a click: wait for that listing instead of skipping the
                // folder's whole subtree.
                while (!alive.stop_requested() && !stop.stop_requested() &&
                       m_loadingFolders.contains(folder) && m_expansionGeneration == generation)
                    co_await qCoro(this, &BrowserModel::loadingFoldersChanged);
            } else {
                co_await loadChildren(folder);
            }
            if (alive.stop_requested())
                co_return;
            if (stop.stop_requested() || m_expansionGeneration != generation)
                break;
        }
        const auto children = m_childCache.constFind(folder);
        if (children == m_childCache.constEnd())
            continue;
        count += (*children)->size();
        const BrowserLevel &level = **children;
        for (int index = 0; index < level.size(); ++index)
            if (level.isFolder(index))
                queue.push_back(level.key(index).toString());
    }
    if (queue.empty() && count >= kUnfoldLimit && !stop.stop_requested())
        capped = true;
    if (capped && m_expansionGeneration == generation)
        setErrorMessage(capMessage());
    // A newer walk owns the flag once it has started.
    if (!stop.stop_requested())
        setExpandingAll(false);
}

void BrowserModel::setQuickLookUrl(const std::optional<QUrl> &url)
{
    assignObserved(this, m_quickLookUrl, url, &BrowserModel::quickLookUrlChanged);
}

void BrowserModel::setAccount(const std::optional<Account> &account)
{
    assignObserved(this, m_account, account, &BrowserModel::accountChanged);
}

void BrowserModel::setBucket(const std::optional<QString> &bucket)
{
    assignObserved(this, m_bucket, bucket, &BrowserModel::bucketChanged);
}

void BrowserModel::setPrefix(const QString &prefix)
{
    assignObserved(this, m_prefix, prefix, &BrowserModel::prefixChanged);
}

void BrowserModel::setLoading(bool loading)
{
    assignObserved(this, m_isLoading, loading, &BrowserModel::isLoadingChanged);
}

void BrowserModel::setListingError(const std::optional<QString> &message)
{
    assignObserved(this, m_listingError, message, &BrowserModel::listingErrorChanged);
}

void BrowserModel::setErrorMessage(const std::optional<QString> &message)
{
    assignObserved(this, m_errorMessage, message, &BrowserModel::errorMessageChanged);
}

void BrowserModel::setBackStack(const QStringList &stack)
{
    assignObserved(this, m_backStack, stack, &BrowserModel::backStackChanged);
}

void BrowserModel::setForwardStack(const QStringList &stack)
{
    assignObserved(this, m_forwardStack, stack, &BrowserModel::forwardStackChanged);
}

void BrowserModel::setFolderExpanded(const QString &key, bool expanded)
{
    if (m_expandedFolders.contains(key) == expanded)
        return;
    const auto change = [&] {
        if (expanded)
            m_expandedFolders.insert(key);
        else
            m_expandedFolders.remove(key);
    };
    // Only an open folder with cached children has rows of its own. Without, the grid's items
    // stay the same, only made anew.
    if (m_childCache.contains(key)) {
        changeRows(change);
    } else {
        change();
        m_itemsStale = true;
        m_itemIndexStale = true;
    }
    Q_EMIT expandedFoldersChanged();
}

void BrowserModel::setLoadingFolders(const QSet<QString> &folders)
{
    assignObserved(this, m_loadingFolders, folders, &BrowserModel::loadingFoldersChanged);
}

void BrowserModel::setExpandingAll(bool expanding)
{
    assignObserved(this, m_isExpandingAll, expanding, &BrowserModel::isExpandingAllChanged);
}
