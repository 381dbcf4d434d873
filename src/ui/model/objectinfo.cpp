/*
 * Runs each request as a coroutine that first awaits the account's client, then keeps its result
 * in a member or on the clipboard and reports state through changed(). Each run carries a token
 * from m_tasks and checks it after a wait before touching the object's state, so nothing is shown
 * once stop() was called.
 */
#include "ui/model/objectinfo.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/async/sleeper.h"
#include "core/s3/r2client.h"
#include "ui/model/clipboard.h"

ObjectInfo::ObjectInfo(AccountStore *accounts, ShellServices services, const QUuid &accountID,
                       const QString &bucket, const BrowserItem &item, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_services(std::move(services)),
      m_accountID(accountID), m_bucket(bucket), m_item(item)
{}

void ObjectInfo::fetchHead()
{
    if (!m_item.isFolder)
        runFetchHead(m_tasks.token());
}

void ObjectInfo::copyLink(int seconds)
{
    if (!m_item.isFolder)
        runCopyLink(seconds, m_tasks.token());
}

void ObjectInfo::stop()
{
    m_tasks.stop();
}

QCoro::Task<> ObjectInfo::runFetchHead(std::stop_token stop)
{
    std::optional<ObjectHead> head;
    try {
        auto made = m_accounts->client(m_accountID);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        // The lambda owns copies of the client, bucket, key and token, so the pool thread never
        // reads this object.
        auto request = runOnPool([client, bucket = m_bucket, key = m_item.key, stop] {
            return client->headObject(bucket, key, stop);
        });
        head = co_await request;
    } catch (const std::exception &) {
        head.reset();
    }
    if (stop.stop_requested() || !head || !head->contentType)
        co_return;
    m_contentType = head->contentType;
    Q_EMIT changed();
}

QCoro::Task<> ObjectInfo::runCopyLink(int seconds, std::stop_token stop)
{
    std::optional<QUrl> link;
    try {
        auto made = m_accounts->client(m_accountID);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        link = client->presignedURL(m_bucket, m_item.key, seconds);
    } catch (const std::exception &) {
        co_return;
    }
    if (!link || !m_services.clipboard)
        co_return;
    m_services.clipboard->setText(link->toString(QUrl::FullyEncoded));
    setCopied(true);
    // Each copy has its own reset, so the label returns two seconds after the first of quick
    // copies.
    if (m_services.sleeper) {
        // A sleep that throws only ends the wait early: the token check below then tells a stop
        // from a failure, and after a failure the label is cleared at once.
        try {
            auto waiting = m_services.sleeper->sleep(kCopiedFor, stop);
            co_await waiting;
        } catch (const std::exception &) {
        }
    }
    if (stop.stop_requested())
        co_return;
    setCopied(false);
}

void ObjectInfo::setCopied(bool copied)
{
    // Keeps changed() to real transitions: a second quick copy finds true already set and emits
    // nothing.
    if (m_isCopied == copied)
        return;
    m_isCopied = copied;
    Q_EMIT changed();
}
