/*
 * Calls the Cloudflare API with a bearer token and sorts out pasted account and credential text.
 * The two token checks go through verify, and verify and listAccounts both go through get, which
 * sends the request, unwraps the reply envelope and runs the caller's shape check on the result.
 * Because that check has passed by the time get returns, callers read members without testing
 * types again. Every failure found here is thrown, never returned. Calls share just the constant
 * transport and the precompiled patterns, so no call depends on an earlier one.
 */
#include "core/accounts/cloudflareauth.h"

#include "core/error.h"
#include "core/net/httptransport.h"
#include "core/net/testseam.h"
#include "core/s3/sigv4signer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

namespace {

const char kDefaultAPIBase[] = "https://api.cloudflare.com/client/v4";
const char kR2TokenPage[] = "https://dash.cloudflare.com/?to=/:account/r2/api-tokens";

// The texts users know from the platform's JSON decoder.
CloudflareAuth::DecodingError wrongFormat()
{
    return CloudflareAuth::DecodingError(
        QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
}

CloudflareAuth::DecodingError missingData()
{
    return CloudflareAuth::DecodingError(
        QStringLiteral("The data couldn’t be read because it is missing."));
}

// A required member: absent or null is missing data, another type the wrong format.
QJsonValue required(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    // Tested before the type: an absent or null member has a JSON type of its own and would
    // otherwise be reported as the wrong format.
    if (value.isUndefined() || value.isNull())
        throw missingData();
    if (value.type() != type)
        throw wrongFormat();
    return value;
}

// Checks shape only. Whether the status is an acceptable one is decided in verify, after the
// envelope has been judged.
void checkVerification(const QJsonValue &result)
{
    if (!result.isObject())
        throw wrongFormat();
    required(result.toObject(), QStringLiteral("id"), QJsonValue::String);
    required(result.toObject(), QStringLiteral("status"), QJsonValue::String);
}

// An empty array passes, while a single malformed element rejects the whole list.
void checkAccountList(const QJsonValue &result)
{
    if (!result.isArray())
        throw wrongFormat();
    for (const QJsonValue &element : result.toArray()) {
        if (!element.isObject())
            throw wrongFormat();
        required(element.toObject(), QStringLiteral("id"), QJsonValue::String);
        required(element.toObject(), QStringLiteral("name"), QJsonValue::String);
    }
}

// "a/b/c" with each component percent-encoded, so nothing in an argument can add a query, a
// fragment or another path component.
QByteArray encodedPath(const QString &path)
{
    QByteArrayList components;
    // Splitting comes first because encoding the whole path would turn its separators into %2F. A
    // component such as "a b?c" becomes "a%20b%3Fc".
    for (const QString &component : path.split(QLatin1Char('/')))
        components.append(QUrl::toPercentEncoding(component));
    return components.join('/');
}

// Covers the range below 0x20, which includes CR, LF and tab, plus DEL. A space (0x20) passes, and
// empty text has none.
bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

const HttpTransport &sharedTransport()
{
    // One transport for every call, like the platform's shared URL loader: its defaults give
    // the 60-second time-out, no redirects and no verbose output.
    static const HttpTransport transport;
    return transport;
}

} // namespace

// Two texts are kept: the base class gets the one to display, while m_message stays as given, so
// an empty API message can still be told apart after a fallback text has replaced it on display.
CloudflareAuth::AuthError::AuthError(Kind kind, QString message, QString text)
    : CairnboxError(std::move(text)), m_kind(kind), m_message(std::move(message))
{}

CloudflareAuth::AuthError CloudflareAuth::AuthError::invalidToken(const QString &message)
{
    return AuthError(Kind::InvalidToken, message,
                     message.isEmpty() ? QStringLiteral("Cloudflare rejected this token.")
                                       : message);
}

CloudflareAuth::AuthError CloudflareAuth::AuthError::noAccounts()
{
    return AuthError(Kind::NoAccounts, QString(),
                     QStringLiteral("The token is valid, but no accounts are visible to it. "
                                    "Enter your Account ID manually."));
}

QUrl CloudflareAuth::apiBase()
{
    // Asked on each call rather than cached, so the override takes precedence whenever it is
    // present.
    if (const std::optional<QUrl> seam = TestSeam::cloudflareAPI())
        return *seam;
    return QUrl(QString::fromLatin1(kDefaultAPIBase));
}

QUrl CloudflareAuth::r2TokenPageURL()
{
    return QUrl(QString::fromLatin1(kR2TokenPage));
}

QJsonValue CloudflareAuth::get(const QString &path, const QString &token, ResultCheck check,
                               std::stop_token stop)
{
    // A line break inside the token would add headers of its own; such a token is never sent.
    if (hasControlCharacters(token))
        throw AuthError::invalidToken(QString());

    QByteArray base = apiBase().toEncoded();
    // With the slash ensured, plain concatenation gives ".../client/v4/accounts" whether or not
    // the base already ended in one.
    if (!base.endsWith('/'))
        base += '/';
    HttpRequest request;
    request.method = "GET";
    request.url = base + encodedPath(path);
    request.headers.append({"Authorization", "Bearer " + token.toUtf8()});
    // The status is not examined: the envelope says what happened.
    const HttpResponse response = sharedTransport().perform(request, stop);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    // A body that is empty or holds an HTML page fails to parse and ends here, whatever its HTTP
    // status was.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw wrongFormat();
    const QJsonObject envelope = document.object();
    const bool success = required(envelope, QStringLiteral("success"), QJsonValue::Bool).toBool();
    const QJsonArray errors =
        required(envelope, QStringLiteral("errors"), QJsonValue::Array).toArray();
    QString firstMessage;
    // Only the first message is used, yet the loop visits every entry: a malformed later one makes
    // the reply a decoding error instead of a rejection.
    for (qsizetype i = 0; i < errors.size(); ++i) {
        if (!errors.at(i).isObject())
            throw wrongFormat();
        const QString message =
            required(errors.at(i).toObject(), QStringLiteral("message"), QJsonValue::String)
                .toString();
        if (i == 0)
            firstMessage = outsideText(message);
    }
    const QJsonValue result = envelope.value(QStringLiteral("result"));
    const bool hasResult = !result.isUndefined() && !result.isNull();
    // Runs before success is looked at, so a present but misshapen result is a decoding error even
    // in a reply that reports failure. A null result, as in
    // {"success":false,"errors":[{"message":"Bad"}],"result":null}, skips the check and becomes
    // invalidToken("Bad").
    if (hasResult)
        check(result);
    // A reply that claims success but carries no result is rejected too; with no errors listed,
    // the message is empty and the fallback text is shown.
    if (!success || !hasResult)
        throw AuthError::invalidToken(firstMessage);
    return result;
}

QString CloudflareAuth::verify(const QString &path, const QString &token, std::stop_token stop)
{
    const QJsonObject verification = get(path, token, checkVerification, stop).toObject();
    const QString status = verification.value(QStringLiteral("status")).toString();
    // The comparison is exact and case-sensitive. A successful envelope is not enough, since it
    // can describe a token in another state.
    if (status != QLatin1String("active"))
        throw AuthError::invalidToken(
            QStringLiteral("Token status is “%1”.").arg(outsideText(status)));
    return verification.value(QStringLiteral("id")).toString();
}

QString CloudflareAuth::verifyToken(const QString &token, std::stop_token stop)
{
    return verify(QStringLiteral("user/tokens/verify"), token, stop);
}

QString CloudflareAuth::verifyAccountToken(const QString &token, const QString &accountID,
                                           std::stop_token stop)
{
    return verify(QStringLiteral("accounts/") + accountID + QStringLiteral("/tokens/verify"), token,
                  stop);
}

QList<CloudflareAuth::CloudflareAccount> CloudflareAuth::listAccounts(const QString &token,
                                                                      std::stop_token stop)
{
    QList<CloudflareAccount> accounts;
    // toArray returns an array of its own, which the loop keeps alive; the value returned by get
    // is gone before the first pass. An empty array yields an empty list, not a noAccounts error.
    for (const QJsonValue &element :
         get(QStringLiteral("accounts"), token, checkAccountList, stop).toArray()) {
        const QJsonObject object = element.toObject();
        accounts.append({object.value(QStringLiteral("id")).toString(),
                         outsideText(object.value(QStringLiteral("name")).toString())});
    }
    return accounts;
}

QString CloudflareAuth::s3SecretAccessKey(const QString &token)
{
    // A stray trailing space or newline gives a different digest, so the text passed must be
    // exactly the token that was verified.
    return SigV4Signer::sha256Hex(token.toUtf8());
}

CloudflareAuth::AccountInput CloudflareAuth::normalizeAccountInput(const QString &input)
{
    QString text = input.trimmed().toLower();
    if (const qsizetype scheme = text.indexOf(QStringLiteral("://")); scheme >= 0)
        text = text.mid(scheme + 3);
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0)
        text = text.left(slash);

    const QString domain = QString::fromLatin1(kR2EndpointDomain);
    // ".r2." ends the other two suffixes as well, so it is tried last.
    const std::pair<QString, R2Jurisdiction> suffixes[] = {
        {QStringLiteral(".eu.r2.") + domain, R2Jurisdiction::Eu},
        {QStringLiteral(".fedramp.r2.") + domain, R2Jurisdiction::Fedramp},
        {QStringLiteral(".r2.") + domain, R2Jurisdiction::Standard},
    };
    for (const auto &[suffix, jurisdiction] : suffixes) {
        if (text.endsWith(suffix))
            return {text.chopped(suffix.size()), jurisdiction};
    }
    // Text without a known suffix is taken whole as the ID, possibly empty, and the absent
    // jurisdiction tells the caller that the input did not settle it.
    return {text, std::nullopt};
}

bool CloudflareAuth::looksLikeAPIToken(const QString &text)
{
    static const QRegularExpression tokenShape(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]+")));
    const QString trimmed = text.trimmed();
    return trimmed.size() >= 32 && trimmed.size() <= 64 && tokenShape.match(trimmed).hasMatch();
}

CloudflareAuth::PastedCredentialKind CloudflareAuth::classifyPastedCredential(const QString &text)
{
    static const QRegularExpression hexDigits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]+")));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return PastedCredentialKind::Empty;
    // Hex is tested first because 32 or 64 hex digits also have the token shape. Other lengths
    // fall through: 40 hex digits count as ApiToken, 20 as Unrecognized.
    if (hexDigits.match(trimmed).hasMatch()) {
        if (trimmed.size() == 32)
            return PastedCredentialKind::Hex32;
        if (trimmed.size() == 64)
            return PastedCredentialKind::Hex64;
    }
    return looksLikeAPIToken(trimmed) ? PastedCredentialKind::ApiToken
                                      : PastedCredentialKind::Unrecognized;
}

size_t qHash(const CloudflareAuth::CloudflareAccount &account, size_t seed)
{
    // Combines the same two members the defaulted equality compares, so equal accounts get equal
    // hashes; a member added to the struct can be added here as well.
    return qHashMulti(seed, account.id, account.name);
}
