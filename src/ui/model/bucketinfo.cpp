/*
 * Fetches a bucket's location and counts its objects in two independent coroutines. Both get the
 * client from the account store, send their requests on the pool and store the result back in the
 * object, then emit changed(). They share one stop token, asked after each wait, so that a stopped
 * request leaves the members alone.
 */
#include "ui/model/bucketinfo.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/s3/objectpage.h"
#include "core/s3/r2client.h"

#include <QtNumeric>

#include <limits>

BucketInfo::BucketInfo(AccountStore *accounts, const QUuid &accountID, const QString &bucket,
                       QObject *parent)
    : QObject(parent), m_accounts(accounts), m_accountID(accountID), m_bucket(bucket)
{}

void BucketInfo::fetchLocation()
{
    runFetchLocation(m_tasks.token());
}

void BucketInfo::calculate()
{
    // The flag is set before the coroutine starts, so a second call finds it and cannot start a
    // parallel count.
    if (m_isCalculating || m_contents || m_tasks.token().stop_requested())
        return;
    m_isCalculating = true;
    Q_EMIT changed();
    runCount(m_tasks.token());
}

void BucketInfo::stop()
{
    m_tasks.stop();
}

QCoro::Task<> BucketInfo::runFetchLocation(std::stop_token stop)
{
    std::optional<QString> location;
    try {
        auto made = m_accounts->client(m_accountID);
        const std::shared_ptr<R2Client> client = co_await made;
        if (stop.stop_requested())
            co_return;
        auto request = runOnPool(
            [client, name = m_bucket, stop] { return client->bucketLocation(name, stop); });
        location = co_await request;
    } catch (const std::exception &) {
        location.reset();
    }
    if (stop.stop_requested())
        co_return;
    // An empty reply means no location constraint; a failed request stays without a value, so the
    // two remain distinct.
    if (location && location->isEmpty())
        location = QStringLiteral("auto");
    m_location = location;
    Q_EMIT changed();
}

QCoro::Task<> BucketInfo::runCount(std::stop_token stop)
{
    Contents counted;
    // Becomes true only when a page without a next token arrives, so a partial sum is never taken
    // for the total.
    bool complete = false;
    try {
        auto made = m_accounts->client(m_accountID);
        const std::shared_ptr<R2Client> client = co_await made;
        std::optional<QString> token;
        QSet<QString> sent;
        while (!stop.stop_requested()) {
            auto request = runOnPool([client, bucket = m_bucket, token, stop] {
                return client->listObjects(bucket, QString(), std::nullopt, token, kPageSize, stop);
            });
            const ObjectPage page = co_await request;
            if (stop.stop_requested())
                break;
            counted.objects += page.objects.size();
            // Saturates: a total past the largest count is still shown as the largest.
            for (const S3Object &object : page.objects) {
                // With a total 10 below the maximum, adding 20 overflows and the total is set to
                // the maximum; a further positive size overflows again and leaves it there.
                if (qAddOverflow(counted.bytes, object.size, &counted.bytes))
                    counted.bytes = std::numeric_limits<qint64>::max();
            }
            token = nextPageToken(page, sent);
            if (!token) {
                complete = true;
                break;
            }
        }
    } catch (const std::exception &) {
        complete = false;
    }
    // A stopped count emits nothing and leaves the flag set; calculate() refuses a stopped token
    // anyway.
    if (stop.stop_requested())
        co_return;
    // After a failure m_contents stays empty while the flag below is cleared, so calculate() can
    // be called again.
    if (complete)
        m_contents = counted;
    m_isCalculating = false;
    Q_EMIT changed();
}
