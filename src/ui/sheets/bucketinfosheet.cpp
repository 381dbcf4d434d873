#include "ui/sheets/bucketinfosheet.h"

BucketInfoSheet::BucketInfoSheet(const Account &account, const Bucket &bucket, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("archivebox"), QStringLiteral("Bucket Information"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_account(account), m_bucket(bucket)
{}
