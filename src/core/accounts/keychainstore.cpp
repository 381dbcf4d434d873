#include "core/accounts/keychainstore.h"

#include <QByteArray>
#include <QStringDecoder>

#include <libsecret/secret.h>

#include <memory>

namespace {

const char kLoginCollection[] = "/org/freedesktop/secrets/collection/login";

const SecretSchema *schema()
{
    static const SecretSchema schema = {
        KeychainStore::kService,
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

KeychainStore::KeychainError errorFrom(const GError *error)
{
    const QString message = error->message ? QString::fromUtf8(error->message) : QString();
    return KeychainStore::KeychainError(error->code, message);
}

// The default collection is missing (no default alias, or it names no collection), as opposed
// to the whole service being absent.
bool isMissingCollection(const GError *error)
{
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_NO_SUCH_OBJECT;
    if (error->domain == G_DBUS_ERROR)
        return error->code == G_DBUS_ERROR_UNKNOWN_METHOD ||
               error->code == G_DBUS_ERROR_UNKNOWN_OBJECT;
    return false;
}

ErrorPtr store(const char *collection, const QByteArray &secret, const QString &accessKeyID)
{
    const QByteArray label = (QStringLiteral("Cairnbox — ") + accessKeyID).toUtf8();
    const QByteArray account = accessKeyID.toUtf8();
    ValuePtr value(secret_value_new(secret.constData(), secret.size(), "text/plain"));
    GError *error = nullptr;
    secret_password_store_binary_sync(schema(), collection, label.constData(), value.get(), nullptr,
                                      &error, "service", KeychainStore::kService, "account",
                                      account.constData(), nullptr);
    return ErrorPtr(error);
}

} // namespace

KeychainStore::KeychainError::KeychainError(Reason reason, int code, const QString &text)
    : CairnboxError(QStringLiteral("Keychain error: ") + text), m_reason(reason), m_code(code)
{}

// A bare code keeps the fixed form of the keychain texts.
KeychainStore::KeychainError::KeychainError(int code, const QString &message)
    : KeychainError(Reason::ServiceFailed, code,
                    message.isEmpty() ? QStringLiteral("OSStatus ") + QString::number(code)
                                      : message)
{}

KeychainStore::KeychainError KeychainStore::KeychainError::itemNotFound()
{
    return KeychainError(Reason::ItemNotFound, 0,
                         QStringLiteral("The specified item could not be found in the keychain."));
}

KeychainStore::KeychainError KeychainStore::KeychainError::notUtf8()
{
    return KeychainError(Reason::NotUtf8, 0,
                         QStringLiteral("The stored secret could not be decoded."));
}

void KeychainStore::saveSecret(const QString &secret, const QString &accessKeyID)
{
    // One store call replaces the secret of an item with the same attributes.
    const QByteArray bytes = secret.toUtf8();
    ErrorPtr error = store(SECRET_COLLECTION_DEFAULT, bytes, accessKeyID);
    if (error && isMissingCollection(error.get())) {
        // No default collection: the login collection takes the item. One retry only. When the
        // login collection is missing too, the first error is the one to report; any other
        // failure of the retry is the retry's own.
        ErrorPtr retry = store(kLoginCollection, bytes, accessKeyID);
        if (!retry)
            return;
        if (!isMissingCollection(retry.get()))
            error = std::move(retry);
    }
    if (error)
        throw errorFrom(error.get());
}

QString KeychainStore::loadSecret(const QString &accessKeyID)
{
    const QByteArray account = accessKeyID.toUtf8();
    GError *rawError = nullptr;
    ValuePtr value(secret_password_lookup_binary_sync(schema(), nullptr, &rawError, "service",
                                                      kService, "account", account.constData(),
                                                      nullptr));
    const ErrorPtr error(rawError);
    if (error)
        throw errorFrom(error.get());
    // The service answers a lookup that matches no item with no value, not with an error.
    if (!value)
        throw KeychainError::itemNotFound();
    gsize length = 0;
    const gchar *data = secret_value_get(value.get(), &length);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString secret = decoder.decode(QByteArrayView(data, qsizetype(length)));
    if (decoder.hasError())
        throw KeychainError::notUtf8();
    return secret;
}

void KeychainStore::deleteSecret(const QString &accessKeyID)
{
    const QByteArray account = accessKeyID.toUtf8();
    GError *error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", kService, "account",
                               account.constData(), nullptr);
    // A missing item, or a failure, is not the caller's concern.
    if (error)
        g_error_free(error);
}
