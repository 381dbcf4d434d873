/*
 * Hands tests the server addresses and keys found in the environment, ending the process when one
 * is unset or empty, and makes unique names.
 */
#include "support/testservices.h"

#include <QTest>
#include <QUuid>

#include <cstdlib>

namespace {

QString requiredEnv(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        qFatal("%s is not set: run the tests through tests/run, which starts the test services",
               name);
    }
    return value;
}

} // namespace

namespace TestServices {

QUrl moto()
{
    return QUrl(requiredEnv("CAIRNBOX_TEST_MOTO_URL"));
}

AuthMoto authMoto()
{
    return {QUrl(requiredEnv("CAIRNBOX_TEST_MOTO_AUTH_URL")),
            requiredEnv("CAIRNBOX_TEST_MOTO_AUTH_KEY_ID"),
            requiredEnv("CAIRNBOX_TEST_MOTO_AUTH_SECRET")};
}

QString uniqueName(const QString &stem)
{
    // Twelve hex digits of a random UUID: "endtoend" becomes 21 characters. The stem keeps its
    // case.
    return stem + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

} // namespace TestServices
