#pragma once

#include "core/accounts/account.h"
#include "core/error.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

class QJsonValue;

// The Cloudflare REST API (v4) as used while an account is connected with an R2 API token, and
// the pure helpers that turn pasted input into what is stored. Static and stateless.
// verifyToken, verifyAccountToken and listAccounts are synchronous, take a stop token and run
// only on the I/O pool (await them through runOnPool); everything else is pure, any thread.
// The token leaves the process only in the Authorization header; nothing is logged or kept.
class CloudflareAuth
{
public:
    // An account the token can see. Identity is `id`.
    struct CloudflareAccount
    {
        QString id;
        QString name;
        bool operator==(const CloudflareAccount &) const = default;
    };

    // The API said no (or no account is visible). text() is the message, or
    // "Cloudflare rejected this token." for an empty message.
    class AuthError : public CairnboxError
    {
    public:
        enum class Kind { InvalidToken, NoAccounts };

        static AuthError invalidToken(const QString &message);
        static AuthError noAccounts();

        Kind kind() const { return m_kind; }
        // The API's message for InvalidToken (may be empty).
        const QString &message() const { return m_message; }

    private:
        AuthError(Kind kind, QString message, QString text);

        Kind m_kind;
        QString m_message;
    };

    // The reply was not the JSON the call expects (not JSON, a required member missing or of
    // another type).
    class DecodingError : public CairnboxError
    {
    public:
        using CairnboxError::CairnboxError;
    };

    enum class PastedCredentialKind { Empty, ApiToken, Hex32, Hex64, Unrecognized };

    // A normalised account input: the bare account ID and, when an endpoint was pasted, its
    // jurisdiction.
    struct AccountInput
    {
        QString accountID;
        std::optional<R2Jurisdiction> jurisdiction;
        bool operator==(const AccountInput &) const = default;
    };

    CloudflareAuth() = delete;

    // https://api.cloudflare.com/client/v4, or the loopback test seam CAIRNBOX_CLOUDFLARE_API.
    static QUrl apiBase();
    // The dashboard page where R2 API tokens are created.
    static QUrl r2TokenPageURL();

    // GET user/tokens/verify: the token's ID (its S3 access key ID). Throws AuthError (rejected,
    // or status not "active"), DecodingError, NetworkError, CancelledError.
    static QString verifyToken(const QString &token, std::stop_token stop = {});
    // GET accounts/<accountID>/tokens/verify; the ID goes into the path unchanged.
    static QString verifyAccountToken(const QString &token, const QString &accountID,
                                      std::stop_token stop = {});
    // GET accounts: the first page the API returns, in its order.
    static QList<CloudflareAccount> listAccounts(const QString &token, std::stop_token stop = {});

    // The secret access key of a token: lower-case hex SHA-256 of its UTF-8 bytes. Trims nothing.
    static QString s3SecretAccessKey(const QString &token);
    // Trims, lower-cases, drops a scheme and a path, and takes an endpoint suffix apart.
    static AccountInput normalizeAccountInput(const QString &input);
    // 32 to 64 characters of letters, digits, "_" and "-", after trimming.
    static bool looksLikeAPIToken(const QString &text);
    static PastedCredentialKind classifyPastedCredential(const QString &text);

private:
    // Throws DecodingError unless a present "result" has the shape the call expects.
    using ResultCheck = void (*)(const QJsonValue &result);

    // The envelope's "result" of a GET below apiBase, once the envelope said success.
    static QJsonValue get(const QString &path, const QString &token, ResultCheck check,
                          std::stop_token stop);
    static QString verify(const QString &path, const QString &token, std::stop_token stop);
};

size_t qHash(const CloudflareAuth::CloudflareAccount &account, size_t seed = 0);
