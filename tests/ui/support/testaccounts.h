#pragma once

#include "core/accounts/account.h"

#include <QString>
#include <QUrl>

// Accounts for the UI tests: real records with their secret in the test keyring, whose R2
// traffic goes wherever the S3 seam points when their client is first made.
namespace TestAccounts {

// A new account with a unique access key ID; nothing is stored.
Account make(const QString &name);
// Stores the account through a real AccountStore: its secret in the keyring, its record
// appended to the account file (the file the next store reads at start).
Account connect(const QString &name);
// Points every client made from now on at `endpoint` (the moto server or a fault server).
void pointS3At(const QUrl &endpoint);

} // namespace TestAccounts
