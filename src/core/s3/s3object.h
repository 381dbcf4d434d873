#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One listed object. Identity is the key, exactly as the server listed it.
struct S3Object
{
    QString key;
    qint64 size = 0;
    std::optional<QDateTime> lastModified;
    QString etag; // without double quotes; empty when the listing gives none
    bool operator==(const S3Object &) const = default;
};
