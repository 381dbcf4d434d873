#pragma once

#include "core/error.h"

#include <QString>

// The keyring (Secret Service) item of every account's secret access key: one item per access
// key ID, attributes `service` = "app.cairnbox.Cairnbox" and `account` = the access key ID, label
// "Cairnbox — " + the access key ID. Static and stateless; every call is synchronous and runs on
// the caller's thread. In this application the account store saves and removes on the GUI
// thread and reads on its keyring thread (on the GUI thread only to carry a secret over to an
// account's new access key ID). A locked keyring makes the desktop ask for its password and the
// call waits for the user.
class KeychainStore
{
public:
    // A failed keyring call. text() is "Keychain error: " + what went wrong.
    class KeychainError : public CairnboxError
    {
    public:
        enum class Reason {
            ServiceFailed, // the Secret Service, or D-Bus on the way to it, reported an error
            ItemNotFound,  // no item has the access key ID
            NotUtf8,       // the stored secret is not UTF-8 text
        };

        // An error the service reported: its GError code and message. Without a message the
        // text names the code ("Keychain error: OSStatus 2").
        KeychainError(int code, const QString &message);
        static KeychainError itemNotFound();
        static KeychainError notUtf8();

        Reason reason() const { return m_reason; }
        // The GError code of a ServiceFailed error; 0 for the others.
        int code() const { return m_code; }

    private:
        KeychainError(Reason reason, int code, const QString &text);

        Reason m_reason;
        int m_code;
    };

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
