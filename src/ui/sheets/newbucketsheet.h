#pragma once

#include "core/accounts/account.h"
#include "ui/common/placeholdersheet.h"

// Creates a bucket in `account`. For now a placeholder. GUI thread.
class NewBucketSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    explicit NewBucketSheet(const Account &account, QWidget *parent = nullptr);

    const Account &account() const { return m_account; }

private:
    Account m_account;
};
