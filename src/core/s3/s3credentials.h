#pragma once

#include <QString>

// An S3 key pair. Held inside a signer; this layer never writes it anywhere. Plain value, any
// thread.
struct S3Credentials
{
    QString accessKeyID;
    QString secretAccessKey;

    bool operator==(const S3Credentials &) const = default;
};
