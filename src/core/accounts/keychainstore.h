#pragma once

#include "core/error.h"

#include <QString>

// The keyring (Secret Service) item of every account's secret access key: one item per access
// key ID, attributes `service` = "app.cairnbox.Cairnbox" and `account` = the access key ID, label
// "Cairnbox — " + the access key ID. Static and stateless; every call is synchronous and runs on
// the caller's thread (the GUI thread in this application). A locked keyring makes the desktop
// ask for its password and the call waits for the user.
class KeychainStore
{
public:
    // A failed keyring call. text() is "Keychain error: " + the service's message.
    class KeychainError : public CairnboxError
    {
    public:
        KeychainError(int status, const QString &message);
        // The service's error code; kItemNotFound for a missing item, 0 for undecodable data.
        int status() const { return m_status; }

    private:
        int m_status;
    };

    // The status of a lookup that found no item (the keychain item-not-found code).
    static constexpr int kItemNotFound = -25300;
    static constexpr char kService[] = "app.cairnbox.Cairnbox";

    KeychainStore() = delete;

    // Stores `secret` for the access key ID, replacing the secret of an existing item.
    // Throws KeychainError.
    static void saveSecret(const QString &secret, const QString &accessKeyID);
    // The stored secret. Throws KeychainError when there is none or it is not UTF-8.
    static QString loadSecret(const QString &accessKeyID);
    // Removes the item; a missing item or a failure is silent.
    static void deleteSecret(const QString &accessKeyID);
};
