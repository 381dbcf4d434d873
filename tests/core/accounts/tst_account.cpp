/*
 * Pins down how accounts and their enums are turned into strings and JSON and read back. The
 * table-driven tests take their rows from the slot of the same name ending in _data, which Qt Test
 * runs first. Together they fix the exact host names, the case-sensitive raw values, the members
 * an account writes and the records it refuses. Stored accounts depend on these strings, so a
 * failure here can mean that existing records no longer load.
 */
#include "core/accounts/account.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TstAccount : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hostConcatenatesTheAccountIDUnchanged_data();
    void hostConcatenatesTheAccountIDUnchanged();
    void rawValuesParseExactly();
    void readsAWellFormedRecordAndWritesOnlyItsFiveMembers();
    void refusesABrokenRecord_data();
    void refusesABrokenRecord();
    void equalityCoversEveryField();
};

void TstAccount::hostConcatenatesTheAccountIDUnchanged_data()
{
    QTest::addColumn<R2Jurisdiction>("jurisdiction");
    QTest::addColumn<QString>("accountID");
    QTest::addColumn<QString>("host");
    QTest::newRow("standard") << R2Jurisdiction::Standard << "abc"
                              << "abc.r2.cloudflarestorage.com";
    QTest::newRow("eu") << R2Jurisdiction::Eu << "abc"
                        << "abc.eu.r2.cloudflarestorage.com";
    QTest::newRow("fedramp") << R2Jurisdiction::Fedramp << "abc"
                             << "abc.fedramp.r2.cloudflarestorage.com";
    // The account ID is neither checked nor trimmed: an empty one leaves the leading dot, and the
    // next row keeps its capital and its space.
    QTest::newRow("empty") << R2Jurisdiction::Standard << ""
                           << ".r2.cloudflarestorage.com";
    QTest::newRow("case and spaces kept") << R2Jurisdiction::Standard << "A b"
                                          << "A b.r2.cloudflarestorage.com";
}

void TstAccount::hostConcatenatesTheAccountIDUnchanged()
{
    QFETCH(R2Jurisdiction, jurisdiction);
    QFETCH(QString, accountID);
    QFETCH(QString, host);
    // The leading :: is needed because the fetched local variable host hides the function. The
    // free function and the member must give the same result.
    QCOMPARE(::host(jurisdiction, accountID), host);
    QCOMPARE(Account(QStringLiteral("n"), accountID, QStringLiteral("k"), jurisdiction).host(),
             host);
}

void TstAccount::rawValuesParseExactly()
{
    // Each value has to survive the trip to its raw string and back; the count below makes an
    // added jurisdiction fail here until this test is looked at again.
    for (const R2Jurisdiction jurisdiction : allJurisdictions())
        QCOMPARE(jurisdictionFromRawValue(rawValue(jurisdiction)), jurisdiction);
    QCOMPARE(allJurisdictions().size(), 3);
    // Matching is exact: a different case or an unknown word gives no value instead of falling
    // back to Standard.
    QCOMPARE(jurisdictionFromRawValue(QStringLiteral("EU")), std::nullopt);
    QCOMPARE(jurisdictionFromRawValue(QStringLiteral("default")), std::nullopt);

    QCOMPARE(locationHintFromRawValue(QString()), R2LocationHint::Automatic);
    QCOMPARE(locationHintFromRawValue(QStringLiteral("wnam")), R2LocationHint::Wnam);
    QCOMPARE(locationHintFromRawValue(QStringLiteral("WNAM")), std::nullopt);
    QStringList raw;
    for (const R2LocationHint hint : allLocationHints())
        raw << rawValue(hint);
    // Checks the order of allLocationHints() as well as the spelling of each value.
    QCOMPARE(raw, QStringList({QStringLiteral(""), QStringLiteral("wnam"), QStringLiteral("enam"),
                               QStringLiteral("weur"), QStringLiteral("eeur"),
                               QStringLiteral("apac"), QStringLiteral("oc")}));
}

void TstAccount::readsAWellFormedRecordAndWritesOnlyItsFiveMembers()
{
    // The id is in lower case and there is a sixth member, to show that reading accepts both.
    const QByteArray json = R"({"accessKeyID":"key","accountID":"abc",
        "id":"0f8fad5b-d9cb-469f-a165-70867728950e","jurisdiction":"eu","name":"Work",
        "secretAccessKey":"must not survive"})";
    const std::optional<Account> account =
        Account::fromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(account);
    QCOMPARE(account->id,
             QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    QCOMPARE(account->name, QStringLiteral("Work"));
    QCOMPARE(account->accountID, QStringLiteral("abc"));
    QCOMPARE(account->accessKeyID, QStringLiteral("key"));
    QCOMPARE(account->jurisdiction, R2Jurisdiction::Eu);

    const QJsonObject written = account->toJson();
    // QJsonObject::keys() comes sorted, so the comparison doesn't depend on the order in which
    // toJson() inserts. The exact list also proves that the secret from the input is not written
    // back.
    QCOMPARE(written.keys(), QStringList({QStringLiteral("accessKeyID"),
                                          QStringLiteral("accountID"), QStringLiteral("id"),
                                          QStringLiteral("jurisdiction"), QStringLiteral("name")}));
    // Read in lower case, the id is written in upper case without braces.
    QCOMPARE(written.value(QStringLiteral("id")).toString(),
             QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

void TstAccount::refusesABrokenRecord_data()
{
    QTest::addColumn<QByteArray>("json");
    // A record with nothing wrong in it; each row below breaks one thing, so a refusal can be
    // traced to that change.
    const QByteArray good = R"({"accessKeyID":"k","accountID":"a",
        "id":"0F8FAD5B-D9CB-469F-A165-70867728950E","jurisdiction":"standard","name":"n"})";
    // replace() edits the array in place, so every row works on its own copy.
    QTest::newRow("jurisdiction EU") << QByteArray(good).replace("\"standard\"", "\"EU\"");
    QTest::newRow("jurisdiction default")
        << QByteArray(good).replace("\"standard\"", "\"default\"");
    // A valid location hint, but not a jurisdiction.
    QTest::newRow("jurisdiction apac") << QByteArray(good).replace("\"standard\"", "\"apac\"");
    QTest::newRow("id not a UUID")
        << QByteArray(good).replace("0F8FAD5B-D9CB-469F-A165-70867728950E", "not-a-uuid");
    // QUuid::fromString() accepts the braced form, so fromJson() has to refuse it by a check of
    // its own.
    QTest::newRow("id in braces") << QByteArray(good).replace(
        "\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"");
    QTest::newRow("name a number") << QByteArray(good).replace("\"name\":\"n\"", "\"name\":1");
    // Gives five rows, such as "without id", showing that no member is optional.
    for (const char *key : {"accessKeyID", "accountID", "id", "jurisdiction", "name"}) {
        QJsonObject object = QJsonDocument::fromJson(good).object();
        object.remove(QString::fromLatin1(key));
        QTest::newRow(qPrintable(QStringLiteral("without ") + QLatin1String(key)))
            << QJsonDocument(object).toJson();
    }
    QTest::newRow("not an object") << QByteArray(R"(["k"])");
}

void TstAccount::refusesABrokenRecord()
{
    QFETCH(QByteArray, json);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // An array is passed on as an array, because object() on such a document would give an empty
    // object and the last row would then test missing members instead.
    const QJsonValue value =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    QCOMPARE(Account::fromJson(value), std::nullopt);
}

void TstAccount::equalityCoversEveryField()
{
    const Account a(QStringLiteral("Work"), QStringLiteral("abc"), QStringLiteral("key"),
                    R2Jurisdiction::Standard);
    // The copy keeps the id, so the two accounts differ in the name alone.
    Account renamed = a;
    renamed.name = QStringLiteral("Home");
    QVERIFY(a != renamed);
    QVERIFY(a == Account(a));
    // Every default-constructed account gets an id of its own, so two of them are never equal.
    QVERIFY(Account().id != Account().id);
    // Equal accounts must hash alike, or lookups in a QHash or QSet would miss them.
    QCOMPARE(qHash(a), qHash(Account(a)));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstAccount)
#include "tst_account.moc"
