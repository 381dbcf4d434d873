#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The domain of every R2 S3 endpoint host; also what a pasted endpoint address is recognised by.
inline constexpr char kR2EndpointDomain[] = "cloudflarestorage.com";

// The three R2 jurisdictions, each behind its own S3 endpoint host. Raw values: "standard", "eu",
// "fedramp".
enum class R2Jurisdiction { Standard, Eu, Fedramp };

// Every jurisdiction in declaration order.
QList<R2Jurisdiction> allJurisdictions();
QString rawValue(R2Jurisdiction jurisdiction);
// Exactly one of the three raw values (case-sensitive), else absent.
std::optional<R2Jurisdiction> jurisdictionFromRawValue(const QString &raw);
// The endpoint host of `accountID` in `jurisdiction`: the ID goes in unchanged, by plain
// concatenation ("abc" -> "abc.eu.r2.cloudflarestorage.com"). No scheme, port or path.
QString host(R2Jurisdiction jurisdiction, const QString &accountID);

// The location hints offered when creating a bucket. Never stored. Automatic's raw value is the
// empty text (no location constraint is sent).
enum class R2LocationHint { Automatic, Wnam, Enam, Weur, Eeur, Apac, Oc };

QList<R2LocationHint> allLocationHints();
QString rawValue(R2LocationHint hint);
std::optional<R2LocationHint> locationHintFromRawValue(const QString &raw);

// One connected R2 account. A plain value copied freely across the application (any thread);
// the secret access key is never part of it: it lives in the keyring under `accessKeyID`.
// Identity is `id`; equality compares all five fields.
struct Account
{
    QUuid id = QUuid::createUuid();
    QString name;
    QString accountID;   // the Cloudflare account ID, the first label of the endpoint host
    QString accessKeyID; // also the keyring account of the secret
    R2Jurisdiction jurisdiction = R2Jurisdiction::Standard;

    Account() = default;
    Account(QString name, QString accountID, QString accessKeyID, R2Jurisdiction jurisdiction,
            QUuid id = QUuid::createUuid());

    // The endpoint host of this account.
    QString host() const;

    bool operator==(const Account &) const = default;

    // The file form: exactly the five members, "id" as an upper-case UUID.
    QJsonObject toJson() const;
    // Absent unless all five members are present with the right type, "id" is a UUID and
    // "jurisdiction" a raw value. Other members are ignored.
    static std::optional<Account> fromJson(const QJsonValue &value);
};

size_t qHash(const Account &account, size_t seed = 0);
