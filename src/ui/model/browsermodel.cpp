#include "ui/model/browsermodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/s3/objectpage.h"
#include "core/s3/r2client.h"
#include "ui/model/appsettings.h"
#include "ui/model/browserlevel.h"
#include "ui/model/browsermodeltext.h"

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

const QList<BrowserItem> &BrowserModel::items() const
{
    return m_level->items();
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
    changeRows([&] { m_searchText = text; });
    Q_EMIT searchTextChanged();
}

void BrowserModel::setSortOrder(const BrowserSortOrder &order)
{
    if (m_sortOrder == order)
        return;
    changeRows([&] { m_sortOrder = order; });
    Q_EMIT sortOrderChanged();
}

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
        // Commands act on what the grid can show: children of open folders are not among it.
        QSet<QString> shown;
        for (const BrowserItem &item : displayedItems())
            if (m_selection.contains(item.key))
                shown.insert(item.key);
        setSelection(shown);
    }
}

const QList<BrowserRow> &BrowserModel::displayedRows() const
{
    rebuildRows();
    return m_rows;
}

int BrowserModel::rowOfKey(const QString &key) const
{
    rebuildRows();
    if (m_rowIndexStale) {
        m_rowIndex.clear();
        m_rowIndex.reserve(m_rows.size());
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            m_rowIndex.insert(m_rows[i].item.key, int(i));
        m_rowIndexStale = false;
    }
    return m_rowIndex.value(key, -1);
}

const QList<BrowserItem> &BrowserModel::displayedItems() const
{
    rebuildItems();
    return m_displayedItems;
}

int BrowserModel::displayedItemIndex(const QString &key) const
{
    rebuildItems();
    if (m_itemIndexStale) {
        m_itemIndex.clear();
        m_itemIndex.reserve(m_displayedItems.size());
        for (qsizetype i = 0; i < m_displayedItems.size(); ++i)
            m_itemIndex.insert(m_displayedItems[i].key, int(i));
        m_itemIndexStale = false;
    }
    return m_itemIndex.value(key, -1);
}

QList<BrowserItem> BrowserModel::selectedItems() const
{
    QList<BrowserItem> selected;
    if (m_selection.isEmpty())
        return selected;
    if (m_viewMode == BrowserViewMode::Icons) {
        for (const BrowserItem &item : displayedItems())
            if (m_selection.contains(item.key))
                selected.append(item);
        return selected;
    }
    for (const BrowserRow &row : displayedRows())
        if (m_selection.contains(row.item.key))
            selected.append(row.item);
    return selected;
}

void BrowserModel::rebuildRows() const
{
    if (!m_rowsStale)
        return;
    m_rows.clear();
    m_rows.reserve(m_level->size());
    const QString needle = m_searchText.toCaseFolded();
    const bool filtered = !needle.isEmpty();

    // Each level sorted on its own, an open folder's cached children right below its row; the
    // filter then keeps matching rows at their depth.
    const auto appendLevel = [&](const auto &self, const BrowserLevel &level, int depth) -> void {
        const QList<BrowserItem> &items = level.items();
        const bool nested = !m_expandedFolders.isEmpty();
        for (const int index : level.order(m_sortOrder)) {
            const BrowserItem &item = items[index];
            if (!filtered || level.foldedName(index).contains(needle))
                m_rows.append({item, depth});
            if (!nested || !item.isFolder || !m_expandedFolders.contains(item.key))
                continue;
            const auto children = m_childCache.constFind(item.key);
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
    m_displayedItems.reserve(m_level->size());
    const QString needle = m_searchText.toCaseFolded();
    for (const int index : m_level->order(m_sortOrder))
        if (needle.isEmpty() || m_level->foldedName(index).contains(needle))
            m_displayedItems.append(m_level->items()[index]);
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
    const bool hadItems = !m_level->items().isEmpty();
    const bool hadExpanded = !m_expandedFolders.isEmpty();
    const bool hadLoading = !m_loadingFolders.isEmpty();

    Q_EMIT rowsAboutToBeReset();
    resetExpansion();
    m_level = std::make_unique<BrowserLevel>();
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
    QList<Breadcrumb> crumbs{{*m_bucket, QString()}};
    QString running;
    for (const QString &piece : m_prefix.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        running += piece + QLatin1Char('/');
        crumbs.append({piece, running});
    }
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
    const QString withoutSlash = m_prefix.chopped(1);
    const qsizetype slash = withoutSlash.lastIndexOf(QLatin1Char('/'));
    navigate(slash < 0 ? QString() : withoutSlash.left(slash + 1));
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
    // The store's record of this id, not the copy the bucket was opened with: an edit of the
    // endpoint or the keys since then must reach the next request.
    for (const Account &stored : m_accounts->accounts())
        if (stored.id == account.id)
            return m_accounts->client(stored);
    return m_accounts->client(account);
}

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
        client = clientFor(target.account);
    } catch (const std::exception &error) {
        // Nothing may escape: the task is discarded, and the browser would stay loading.
        fail(errorText(error));
        co_return;
    }

    const QString bucket = target.bucket;
    std::optional<QString> token;
    while (true) {
        auto request = runOnPool([client, bucket, prefix, token, stop] {
            return client->listObjects(bucket, prefix, QStringLiteral("/"), token, kPageSize, stop);
        });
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

        QList<BrowserItem> received;
        received.reserve(page.commonPrefixes.size() + page.objects.size());
        for (const QString &folder : std::as_const(page.commonPrefixes))
            received.append(BrowserItem::folder(folder));
        for (const S3Object &object : std::as_const(page.objects))
            received.append(BrowserItem::file(object));
        if (!received.isEmpty()) {
            changeRows([&] { m_level->append(received); });
            Q_EMIT itemsChanged();
        }

        token = nextPageToken(page);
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
        const std::shared_ptr<R2Client> client = clientFor(shown->account);
        const QString bucket = shown->bucket;
        std::optional<QString> token;
        while (true) {
            auto request = runOnPool([client, bucket, key, token] {
                return client->listObjects(bucket, key, QStringLiteral("/"), token, kPageSize);
            });
            const ObjectPage page = co_await request;
            if (!current())
                co_return;
            QList<BrowserItem> received;
            for (const QString &folder : page.commonPrefixes)
                received.append(BrowserItem::folder(folder));
            for (const S3Object &object : page.objects)
                received.append(BrowserItem::file(object));
            level->append(received);
            token = nextPageToken(page);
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
    for (const BrowserItem &item : m_level->items())
        if (item.isFolder)
            queue.push_back(item.key);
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
        for (const BrowserItem &child : (*children)->items())
            if (child.isFolder)
                queue.push_back(child.key);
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
    // Only an open folder with cached children has rows of its own.
    if (m_childCache.contains(key))
        changeRows(change);
    else
        change();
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
