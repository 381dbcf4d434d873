/*
 * Binds the three secret operations to KeychainStore's static functions, holding no state.
 */
#include "core/accounts/secretstore.h"

#include "core/accounts/keychainstore.h"

SecretStore SecretStore::keychain()
{
    return SecretStore{&KeychainStore::saveSecret, &KeychainStore::loadSecret,
                       &KeychainStore::deleteSecret};
}
