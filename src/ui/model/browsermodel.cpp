#include "ui/model/browsermodel.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/error.h"
#include "core/observed.h"
#include "core/s3/objectpage.h"
#include "core/s3/r2client.h"
#include "ui/model/userdefaults.h"

BrowserModel::BrowserModel(AccountStore *accounts, TransferManager *transfers,
                           std::shared_ptr<Sleeper> sleeper, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_transfers(transfers), m_sleeper(std::move(sleeper))
{
    const std::optional<QString> stored = UserDefaults::string(QString::fromLatin1(kViewModeKey));
    m_viewMode =
        browserViewModeFromRawValue(stored.value_or(QString())).value_or(BrowserViewMode::List);
}

// The guards stop the tasks still suspended, which check their token before they touch the model
// again.
BrowserModel::~BrowserModel() = default;

void BrowserModel::setSelection(const QSet<QString> &selection)
{
    assignObserved(this, m_selection, selection, &BrowserModel::selectionChanged);
}

void BrowserModel::setSearchText(const QString &text)
{
    assignObserved(this, m_searchText, text, &BrowserModel::searchTextChanged);
}

void BrowserModel::setViewMode(BrowserViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    UserDefaults::setString(QString::fromLatin1(kViewModeKey), rawValue(mode));
    Q_EMIT viewModeChanged();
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
    setAccount(std::nullopt);
    setBucket(std::nullopt);
    setPrefix(QString());
    setItems({});
    setSelection({});
    setErrorMessage(std::nullopt);
}

void BrowserModel::load()
{
    if (!m_account || !m_bucket)
        return;
    const std::stop_token stop = m_listTask.restart();
    setLoading(true);
    setErrorMessage(std::nullopt);
    setItems({});
    // Runs up to its first request right here, then resumes as pages arrive.
    list(*m_account, *m_bucket, m_prefix, stop);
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
    if (from.isEmpty())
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
    const QString withoutSlash = m_prefix.chopped(1);
    const qsizetype slash = withoutSlash.lastIndexOf(QLatin1Char('/'));
    navigate(slash < 0 ? QString() : withoutSlash.left(slash + 1));
}

void BrowserModel::refreshSoon()
{
    reloadAfterDelay(m_sleeper, m_refreshDebounce.restart());
}

QCoro::Task<> BrowserModel::list(Account account, QString bucket, QString prefix,
                                 std::stop_token stop)
{
    // After every suspension the token says whether the model may still be written: a newer
    // load(), close() and the model's destruction all stop it, and a stopped task writes nothing.
    const auto fail = [this, &stop](const QString &message) {
        if (stop.stop_requested())
            return;
        setErrorMessage(message);
        setLoading(false);
    };

    std::shared_ptr<R2Client> client;
    try {
        client = m_accounts->client(account);
    } catch (const std::exception &error) {
        // Nothing may escape: the task is discarded, and the browser would stay loading.
        fail(errorText(error));
        co_return;
    }

    QList<BrowserItem> gathered;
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

        for (const QString &folder : std::as_const(page.commonPrefixes))
            gathered.append(BrowserItem::folder(folder));
        for (const S3Object &object : std::as_const(page.objects))
            gathered.append(BrowserItem::file(object));
        setItems(gathered);

        // A truncated page without a usable token ends the listing: asking again without one
        // would fetch the first page for ever.
        if (!page.isTruncated || !page.nextContinuationToken ||
            page.nextContinuationToken->isEmpty())
            break;
        token = page.nextContinuationToken;
    }
    setLoading(false);
}

QCoro::Task<> BrowserModel::reloadAfterDelay(std::shared_ptr<Sleeper> sleeper, std::stop_token stop)
{
    auto delay = sleeper->sleep(kRefreshDelay, stop);
    co_await delay;
    if (stop.stop_requested())
        co_return;
    load();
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

void BrowserModel::setItems(const QList<BrowserItem> &items)
{
    assignObserved(this, m_items, items, &BrowserModel::itemsChanged);
}

void BrowserModel::setLoading(bool loading)
{
    assignObserved(this, m_isLoading, loading, &BrowserModel::isLoadingChanged);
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
