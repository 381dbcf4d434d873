#pragma once

#include "core/async/taskguard.h"
#include "ui/model/browseritem.h"
#include "ui/model/shellservices.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <stop_token>

class AccountStore;

// What the object information sheet shows beyond the listed item: the content type from the
// server's head reply (a file only), and the pre-signed link it copies, with the "Copied!" state
// that lasts two seconds after each copy. Requests use the store's current record of the
// account. Failures are silent. stop() (the sheet closing) and the destructor end the head
// request and the resets. GUI thread; requests run on the I/O pool.
class ObjectInfo : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCopiedFor{2000};

    ObjectInfo(AccountStore *accounts, ShellServices services, const QUuid &accountID,
               const QString &bucket, const BrowserItem &item, QObject *parent = nullptr);

    const BrowserItem &item() const { return m_item; }
    const std::optional<QString> &contentType() const { return m_contentType; }
    // A link was copied less than two seconds ago (counted from the first of quick copies).
    bool isCopied() const { return m_isCopied; }

    // Asks for the head of a file; returns at once.
    void fetchHead();
    // Copies a link valid for `seconds` to the clipboard; returns at once.
    void copyLink(int seconds);
    void stop();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runFetchHead(std::stop_token stop);
    QCoro::Task<> runCopyLink(int seconds, std::stop_token stop);
    void setCopied(bool copied);

    AccountStore *const m_accounts;
    const ShellServices m_services;
    const QUuid m_accountID;
    const QString m_bucket;
    const BrowserItem m_item;
    std::optional<QString> m_contentType;
    bool m_isCopied = false;
    TaskGuard m_tasks;
};
