/*
 * Builds the value that describes one sheet and derives the text that identifies it. The
 * constructor is private, so a sheet starts in one of the static functions, which fills just the
 * fields its kind needs. id() relies on that: it checks only the account of ConnectAccount, which
 * may be absent, and dereferences the other fields directly.
 */
#include "ui/model/appsheet.h"

#include "core/uuidtext.h"

AppSheet AppSheet::connectAccount(const std::optional<Account> &existing)
{
    AppSheet sheet(Kind::ConnectAccount);
    sheet.m_account = existing;
    return sheet;
}

AppSheet AppSheet::newBucket(const Account &account)
{
    AppSheet sheet(Kind::NewBucket);
    sheet.m_account = account;
    return sheet;
}

AppSheet AppSheet::renameItem(const BrowserItem &item)
{
    AppSheet sheet(Kind::RenameItem);
    sheet.m_item = item;
    return sheet;
}

AppSheet AppSheet::objectInfo(const BrowserItem &item)
{
    AppSheet sheet(Kind::ObjectInfo);
    sheet.m_item = item;
    return sheet;
}

AppSheet AppSheet::bucketInfo(const Account &account, const Bucket &bucket)
{
    AppSheet sheet(Kind::BucketInfo);
    sheet.m_account = account;
    sheet.m_bucket = bucket;
    return sheet;
}

// Changes a copy and leaves this sheet as it was. The origin is not part of id(), so both have the
// same id even when they compare unequal.
AppSheet AppSheet::askedFrom(Origin origin) const
{
    AppSheet sheet = *this;
    sheet.m_origin = origin;
    return sheet;
}

AppSheet AppSheet::newFolder()
{
    return AppSheet(Kind::NewFolder);
}

QString AppSheet::id() const
{
    switch (m_kind) {
    case Kind::ConnectAccount:
        return QStringLiteral("account-") +
               (m_account ? uuidText(m_account->id) : QStringLiteral("new"));
    case Kind::NewBucket:
        return QStringLiteral("newBucket-") + uuidText(m_account->id);
    case Kind::RenameItem:
        return QStringLiteral("rename-") + m_item->key;
    case Kind::ObjectInfo:
        return QStringLiteral("info-") + m_item->key;
    case Kind::BucketInfo:
        return QStringLiteral("bucketInfo-") + m_bucket->name;
    case Kind::NewFolder:
        return QStringLiteral("newFolder");
    }
    return {};
}
