/*
 * Makes accounts for tests and directs S3 traffic through the environment; make() only builds the
 * value, while connect() also stores it with a secret.
 */
#include "ui/support/testaccounts.h"

#include "core/accounts/accountstore.h"
#include "support/testservices.h"

namespace TestAccounts {

Account make(const QString &name)
{
    return Account(name, QStringLiteral("testaccount"),
                   TestServices::uniqueName(QStringLiteral("AKID")), R2Jurisdiction::Standard);
}

Account connect(const QString &name)
{
    const Account account = make(name);
    // A store of its own that ends with this call, so a store opened earlier is not the one being
    // changed.
    AccountStore store;
    store.add(account, QStringLiteral("test-secret"));
    return account;
}

void pointS3At(const QUrl &endpoint)
{
    // Holds for the whole process until the next call, so it belongs before any client is made.
    qputenv("CAIRNBOX_S3_ENDPOINT", endpoint.toString().toUtf8());
}

} // namespace TestAccounts
