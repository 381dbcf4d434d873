/*
 * Checks KeychainStore from two sides: through its own save, load and delete calls, and through
 * libsecret directly, which shows how many items exist, their labels and their raw bytes. The
 * direct side also plants data that the save call, which takes text, is not used for. Both sides
 * meet on the same schema name and the same two attributes, service and account. Tests share one
 * running service, so each uses a new random key ID and deletes what it stored.
 */
#include "core/accounts/keychainstore.h"

#include <QTest>
#include <QUuid>

#include <libsecret/secret.h>

// Runs against the real Secret Service that tests/run starts (gnome-keyring).
class TstKeychainStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void savingTwiceKeepsOneItemWithTheSecondSecret();
    void roundTripsAnySecretText_data();
    void roundTripsAnySecretText();
    void loadingAMissingItemFailsWithTheKeychainText();
    void deletingAMissingItemIsSilent();
    void deleteRemovesTheItem();
    void undecodableDataFailsWithTheDecodeText();
    void errorTextsCarryTheMessageOrTheCode();

private:
    // The secret is held as bytes, not text, so a test sees what is stored before any decoding.
    struct Item
    {
        QString label;
        QByteArray secret;
    };
    static QList<Item> items(const QString &accessKeyID);
    // Gives 32 hexadecimal digits without dashes. A new ID per call keeps a test from finding
    // items left by another test or an earlier run.
    static QString uniqueKeyID() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }
};

namespace {

// Static, so the returned pointer stays valid. With SECRET_SCHEMA_NONE a search compares the
// schema name as well as the attributes, so a different name in the application would make items()
// find nothing.
const SecretSchema *testSchema()
{
    // The application's schema, spelt out independently of the code under test.
    static const SecretSchema schema = {
        "app.cairnbox.Cairnbox",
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

} // namespace

QList<TstKeychainStore::Item> TstKeychainStore::items(const QString &accessKeyID)
{
    // Kept in a variable because the search below takes a plain pointer into it.
    const QByteArray account = accessKeyID.toUtf8();
    GError *error = nullptr;
    // SECRET_SEARCH_ALL matters most: without it at most one match comes back and a duplicate
    // would go unseen. The attribute names and values are variable arguments and must end with a
    // null pointer.
    GList *found = secret_password_search_sync(
        testSchema(),
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS),
        nullptr, &error, "service", "app.cairnbox.Cairnbox", "account", account.constData(),
        nullptr);
    if (error) {
        qWarning("search failed: %s", error->message);
        g_error_free(error);
    }
    QList<Item> result;
    for (GList *l = found; l; l = l->next) {
        auto *retrievable = static_cast<SecretRetrievable *>(l->data);
        Item item;
        // The label is a new string owned by the caller, hence the g_free() after the copy.
        gchar *label = secret_retrievable_get_label(retrievable);
        item.label = QString::fromUtf8(label);
        g_free(label);
        SecretValue *value = secret_retrievable_retrieve_secret_sync(retrievable, nullptr, nullptr);
        // Without a value the item is still appended, with an empty secret, so the number of items
        // stays right.
        if (value) {
            gsize length = 0;
            const gchar *data = secret_value_get(value, &length);
            // Copied by length, as a secret may contain NUL bytes, and before the unref, which may
            // free the data.
            item.secret = QByteArray(data, qsizetype(length));
            secret_value_unref(value);
        }
        result.append(item);
    }
    // Frees the list and drops the reference held on each item in it.
    g_list_free_full(found, g_object_unref);
    return result;
}

void TstKeychainStore::savingTwiceKeepsOneItemWithTheSecondSecret()
{
    const QString keyID = uniqueKeyID();
    KeychainStore::saveSecret(QStringLiteral("first"), keyID);
    // The second save must replace the first item. Counting through libsecret proves it, since
    // loadSecret() returns a single text either way.
    KeychainStore::saveSecret(QStringLiteral("second"), keyID);
    const QList<Item> stored = items(keyID);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().secret, QByteArray("second"));
    QCOMPARE(stored.first().label, QStringLiteral("Cairnbox — ") + keyID);
    QCOMPARE(KeychainStore::loadSecret(keyID), QStringLiteral("second"));
    KeychainStore::deleteSecret(keyID);
}

void TstKeychainStore::roundTripsAnySecretText_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("hex") << QString(64, QLatin1Char('a'));
    QTest::newRow("non-ASCII") << QStringLiteral("pässwörd — 😀");
    // A null QString equals an empty one in Qt, so the comparison accepts either from
    // loadSecret().
    QTest::newRow("empty") << QString();
    // Three characters; handled as a C string anywhere on the way, it would come back as "a".
    QTest::newRow("embedded NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
}

void TstKeychainStore::roundTripsAnySecretText()
{
    QFETCH(QString, secret);
    const QString keyID = uniqueKeyID();
    KeychainStore::saveSecret(secret, keyID);
    QCOMPARE(KeychainStore::loadSecret(keyID), secret);
    KeychainStore::deleteSecret(keyID);
}

void TstKeychainStore::loadingAMissingItemFailsWithTheKeychainText()
{
    // Caught by hand because both the text and the reason of the error are checked. QFAIL is
    // reached when nothing is thrown.
    try {
        KeychainStore::loadSecret(uniqueKeyID());
        QFAIL("no error");
    } catch (const KeychainStore::KeychainError &error) {
        QCOMPARE(error.text(), QStringLiteral("Keychain error: The specified item could not be "
                                              "found in the keychain."));
        QCOMPARE(error.reason(), KeychainStore::KeychainError::Reason::ItemNotFound);
    }
}

void TstKeychainStore::deletingAMissingItemIsSilent()
{
    // The call is the whole check: an exception leaving this function would fail the test.
    KeychainStore::deleteSecret(uniqueKeyID());
}

void TstKeychainStore::deleteRemovesTheItem()
{
    const QString keyID = uniqueKeyID();
    KeychainStore::saveSecret(QStringLiteral("s"), keyID);
    KeychainStore::deleteSecret(keyID);
    // Asked of the service directly first, then through loadSecret(), which must throw for an item
    // that is gone.
    QVERIFY(items(keyID).isEmpty());
    QVERIFY_THROWS_EXCEPTION(KeychainStore::KeychainError, KeychainStore::loadSecret(keyID));
}

void TstKeychainStore::undecodableDataFailsWithTheDecodeText()
{
    const QString keyID = uniqueKeyID();
    const QByteArray account = keyID.toUtf8();
    // The byte 0xFF never occurs in UTF-8, so these three bytes cannot be decoded as text.
    SecretValue *value = secret_value_new("\xff\xfe\x80", 3, "application/octet-stream");
    GError *error = nullptr;
    // Stored under the attributes loadSecret() searches by, so the item is found and the failure
    // comes from decoding, not from a missing item.
    QVERIFY(secret_password_store_binary_sync(
        testSchema(), SECRET_COLLECTION_DEFAULT, "binary", value, nullptr, &error, "service",
        "app.cairnbox.Cairnbox", "account", account.constData(), nullptr));
    secret_value_unref(value);
    try {
        KeychainStore::loadSecret(keyID);
        QFAIL("no error");
    } catch (const KeychainStore::KeychainError &e) {
        QCOMPARE(e.text(),
                 QStringLiteral("Keychain error: The stored secret could not be decoded."));
        QCOMPARE(e.reason(), KeychainStore::KeychainError::Reason::NotUtf8);
    }
    KeychainStore::deleteSecret(keyID);
}

void TstKeychainStore::errorTextsCarryTheMessageOrTheCode()
{
    // A failure reported by the service keeps its code, and its message follows the fixed prefix
    // unchanged.
    const KeychainStore::KeychainError locked(
        SECRET_ERROR_IS_LOCKED, QStringLiteral("Cannot get secret of a locked object"));
    QCOMPARE(locked.text(), QStringLiteral("Keychain error: Cannot get secret of a locked object"));
    QCOMPARE(locked.reason(), KeychainStore::KeychainError::Reason::ServiceFailed);
    QCOMPARE(locked.code(), int(SECRET_ERROR_IS_LOCKED));
    // With an empty message the text falls back to the number; G_DBUS_ERROR_SERVICE_UNKNOWN is 2,
    // which gives "OSStatus 2".
    QCOMPARE(KeychainStore::KeychainError(G_DBUS_ERROR_SERVICE_UNKNOWN, QString()).text(),
             QStringLiteral("Keychain error: OSStatus 2"));
}

QTEST_GUILESS_MAIN(TstKeychainStore)
#include "tst_keychainstore.moc"
