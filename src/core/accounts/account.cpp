/*
 * Turns accounts into their JSON form and back, and builds the endpoint host they are reached at.
 * The enums are stored and compared as raw texts: rawValue is the one table for each enum, and the
 * reverse lookups search the full list of values through it, so the two directions cannot
 * disagree. Account::toJson and Account::fromJson rely on that pair for the jurisdiction, and a
 * record that fails a check yields no account at all rather than a partly filled one.
 */
#include "core/accounts/account.h"

#include "core/accounts/jsonrecordfile.h"
#include "core/uuidtext.h"

#include <QJsonValue>

namespace {

// Built during static initialisation, so host() must not be called from the initialiser of a
// global in another source file.
const QString kEndpointDomain = QString::fromLatin1(kR2EndpointDomain);

} // namespace

// A new jurisdiction must be added here too; otherwise rawValue could write it but
// jurisdictionFromRawValue would not find it again.
QList<R2Jurisdiction> allJurisdictions()
{
    return {R2Jurisdiction::Standard, R2Jurisdiction::Eu, R2Jurisdiction::Fedramp};
}

// These texts end up in saved accounts, so changing one makes existing records unreadable. There
// is no default case, which lets the compiler warn about a missing enumerator.
QString rawValue(R2Jurisdiction jurisdiction)
{
    switch (jurisdiction) {
    case R2Jurisdiction::Standard:
        return QStringLiteral("standard");
    case R2Jurisdiction::Eu:
        return QStringLiteral("eu");
    case R2Jurisdiction::Fedramp:
        return QStringLiteral("fedramp");
    }
    Q_UNREACHABLE();
}

std::optional<R2Jurisdiction> jurisdictionFromRawValue(const QString &raw)
{
    for (const R2Jurisdiction jurisdiction : allJurisdictions()) {
        if (rawValue(jurisdiction) == raw)
            return jurisdiction;
    }
    return std::nullopt;
}

// The standard jurisdiction has no label of its own: "abc" gives "abc.r2.cloudflarestorage.com".
QString host(R2Jurisdiction jurisdiction, const QString &accountID)
{
    switch (jurisdiction) {
    case R2Jurisdiction::Standard:
        return accountID + QStringLiteral(".r2.") + kEndpointDomain;
    case R2Jurisdiction::Eu:
        return accountID + QStringLiteral(".eu.r2.") + kEndpointDomain;
    case R2Jurisdiction::Fedramp:
        return accountID + QStringLiteral(".fedramp.r2.") + kEndpointDomain;
    }
    Q_UNREACHABLE();
}

QList<R2LocationHint> allLocationHints()
{
    return {R2LocationHint::Automatic, R2LocationHint::Wnam, R2LocationHint::Enam,
            R2LocationHint::Weur,      R2LocationHint::Eeur, R2LocationHint::Apac,
            R2LocationHint::Oc};
}

QString rawValue(R2LocationHint hint)
{
    switch (hint) {
    case R2LocationHint::Automatic:
        // A null QString compares equal to an empty one, so looking up "" finds Automatic.
        return QString();
    case R2LocationHint::Wnam:
        return QStringLiteral("wnam");
    case R2LocationHint::Enam:
        return QStringLiteral("enam");
    case R2LocationHint::Weur:
        return QStringLiteral("weur");
    case R2LocationHint::Eeur:
        return QStringLiteral("eeur");
    case R2LocationHint::Apac:
        return QStringLiteral("apac");
    case R2LocationHint::Oc:
        return QStringLiteral("oc");
    }
    Q_UNREACHABLE();
}

// Empty text is therefore a valid hint, not an absent one, while "WNAM" is absent because case
// counts.
std::optional<R2LocationHint> locationHintFromRawValue(const QString &raw)
{
    for (const R2LocationHint hint : allLocationHints()) {
        if (rawValue(hint) == raw)
            return hint;
    }
    return std::nullopt;
}

Account::Account(QString name, QString accountID, QString accessKeyID, R2Jurisdiction jurisdiction,
                 QUuid id)
    : id(id), name(std::move(name)), accountID(std::move(accountID)),
      accessKeyID(std::move(accessKeyID)), jurisdiction(jurisdiction)
{}

QString Account::host() const
{
    // The leading :: is needed because the member function hides the free one of the same name.
    return ::host(jurisdiction, accountID);
}

QJsonObject Account::toJson() const
{
    return QJsonObject{
        {QStringLiteral("accessKeyID"), accessKeyID},
        {QStringLiteral("accountID"), accountID},
        {QStringLiteral("id"), uuidText(id)},
        {QStringLiteral("jurisdiction"), rawValue(jurisdiction)},
        {QStringLiteral("name"), name},
    };
}

std::optional<Account> Account::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue accessKeyID = object.value(QStringLiteral("accessKeyID"));
    const QJsonValue accountID = object.value(QStringLiteral("accountID"));
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue jurisdiction = object.value(QStringLiteral("jurisdiction"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    // QJsonValue::toString() gives an empty string for other types, so without this check a number
    // or a missing member would pass as empty text. `id` is left to parseUuid.
    if (!accessKeyID.isString() || !accountID.isString() || !jurisdiction.isString() ||
        !name.isString())
        return std::nullopt;

    const std::optional<QUuid> uuid = JsonRecordFile::parseUuid(id);
    const std::optional<R2Jurisdiction> parsedJurisdiction =
        jurisdictionFromRawValue(jurisdiction.toString());
    if (!uuid || !parsedJurisdiction)
        return std::nullopt;
    return Account(name.toString(), accountID.toString(), accessKeyID.toString(),
                   *parsedJurisdiction, *uuid);
}

// Covers the same five fields as operator==, so equal accounts hash alike. Changing any field,
// even the name, changes the hash.
size_t qHash(const Account &account, size_t seed)
{
    return qHashMulti(seed, account.id, account.name, account.accountID, account.accessKeyID,
                      int(account.jurisdiction));
}
