#pragma once

#include <QString>

#include <functional>

// The secret operations the account store relies on, as values so a test can wrap the real
// keyring to inject a failure. keychain() is the one the application uses. save and remove run
// on the GUI thread, load on the keyring thread (or the GUI thread, carrying a secret over).
struct SecretStore
{
    std::function<void(const QString &secret, const QString &accessKeyID)> save;
    std::function<QString(const QString &accessKeyID)> load;
    std::function<void(const QString &accessKeyID)> remove;

    // KeychainStore's save, load and delete.
    static SecretStore keychain();
};
