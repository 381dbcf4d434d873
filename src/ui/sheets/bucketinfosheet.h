#pragma once

#include "core/accounts/account.h"
#include "core/s3/bucket.h"
#include "ui/common/placeholdersheet.h"

// Shows a bucket's location, object count and size. For now a placeholder. GUI thread.
class BucketInfoSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    BucketInfoSheet(const Account &account, const Bucket &bucket, QWidget *parent = nullptr);

    const Account &account() const { return m_account; }
    const Bucket &bucket() const { return m_bucket; }

private:
    Account m_account;
    Bucket m_bucket;
};
