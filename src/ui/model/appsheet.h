#pragma once

#include "core/accounts/account.h"
#include "core/s3/bucket.h"
#include "ui/model/browseritem.h"

#include <QString>

#include <optional>

// The one sheet on show, with what it works on and the window that asked for it, which is the
// only window that presents it. Its id() is its identity: the presentation replaces the sheet
// whenever the id changes. Plain value, any thread.
class AppSheet
{
public:
    enum class Kind { ConnectAccount, NewBucket, RenameItem, ObjectInfo, BucketInfo, NewFolder };
    enum class Origin { MainWindow, Settings };

    // Connects a new account (none) or edits `existing`.
    static AppSheet connectAccount(const std::optional<Account> &existing);
    static AppSheet newBucket(const Account &account);
    static AppSheet renameItem(const BrowserItem &item);
    static AppSheet objectInfo(const BrowserItem &item);
    static AppSheet bucketInfo(const Account &account, const Bucket &bucket);
    static AppSheet newFolder();

    Kind kind() const { return m_kind; }
    // The main window unless the sheet was asked for with askedFrom().
    Origin origin() const { return m_origin; }
    // The same sheet, asked for by `origin`.
    AppSheet askedFrom(Origin origin) const;
    // "account-<UUID>" or "account-new", "newBucket-<UUID>", "rename-<key>", "info-<key>",
    // "bucketInfo-<bucket name>", "newFolder"; UUIDs in upper case with hyphens.
    QString id() const;

    // The account of ConnectAccount (absent for a new one), NewBucket and BucketInfo.
    const std::optional<Account> &account() const { return m_account; }
    // The item of RenameItem and ObjectInfo.
    const std::optional<BrowserItem> &item() const { return m_item; }
    // The bucket of BucketInfo.
    const std::optional<Bucket> &bucket() const { return m_bucket; }

    bool operator==(const AppSheet &) const = default;

private:
    explicit AppSheet(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    Origin m_origin = Origin::MainWindow;
    std::optional<Account> m_account;
    std::optional<BrowserItem> m_item;
    std::optional<Bucket> m_bucket;
};
