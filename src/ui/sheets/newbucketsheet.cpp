#include "ui/sheets/newbucketsheet.h"

NewBucketSheet::NewBucketSheet(const Account &account, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("archivebox"), QStringLiteral("New Bucket"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_account(account)
{}
