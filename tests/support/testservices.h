#pragma once

#include <QString>
#include <QUrl>

// The services tests/run starts before CTest runs. A test that needs one and finds it missing
// fails with a message saying how to start it; it never skips.
namespace TestServices {

// The plain moto server (no signature checks): base URL such as http://127.0.0.1:PORT.
QUrl moto();

// The moto server that checks signatures, with the key pair of the IAM user made for the tests.
struct AuthMoto
{
    QUrl url;
    QString accessKeyID;
    QString secretAccessKey;
};
AuthMoto authMoto();

// A fresh bucket-name-safe suffix, so tests sharing one server never see each other's buckets.
QString uniqueName(const QString &stem);

} // namespace TestServices
