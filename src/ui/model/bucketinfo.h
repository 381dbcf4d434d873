#pragma once

#include "core/async/taskguard.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>

class AccountStore;

// What the bucket information sheet shows beyond the listed bucket: its location, asked for
// once, and on request the count of its objects and their total size, page by page. Requests use
// the store's current record of the account. Failures are silent: the location stays unknown,
// the count is not shown. stop() (the sheet closing) and the destructor end both requests, and
// nothing they return is kept. GUI thread; requests run on the I/O pool.
class BucketInfo : public QObject
{
    Q_OBJECT
public:
    struct Contents
    {
        qint64 objects = 0;
        qint64 bytes = 0;
        bool operator==(const Contents &) const = default;
    };

    static constexpr int kPageSize = 1000;

    BucketInfo(AccountStore *accounts, const QUuid &accountID, const QString &bucket,
               QObject *parent = nullptr);

    // "auto" for a bucket without a location constraint; none until the reply, or after a
    // failure.
    const std::optional<QString> &location() const { return m_location; }
    // The count of the last complete calculation.
    const std::optional<Contents> &contents() const { return m_contents; }
    bool isCalculating() const { return m_isCalculating; }

    // Asks for the location; returns at once.
    void fetchLocation();
    // Counts every object; returns at once. Does nothing while a count runs or once one is done.
    void calculate();
    // Ends both requests; nothing changes afterwards.
    void stop();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runFetchLocation(std::stop_token stop);
    QCoro::Task<> runCount(std::stop_token stop);

    AccountStore *const m_accounts;
    const QUuid m_accountID;
    const QString m_bucket;
    std::optional<QString> m_location;
    std::optional<Contents> m_contents;
    bool m_isCalculating = false;
    TaskGuard m_tasks;
};
