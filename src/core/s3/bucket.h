#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One bucket of an account, as the bucket list gives it. Identity is the name.
struct Bucket
{
    QString name;
    std::optional<QDateTime> creationDate;
    bool operator==(const Bucket &) const = default;
};
