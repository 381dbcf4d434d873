#pragma once

#include <QList>
#include <QString>

#include <optional>

// One item of a request's query, in the order the caller gives it. An absent value is a flag
// item such as "uploads" or "delete". Plain value, any thread.
struct QueryItem
{
    QString name;
    std::optional<QString> value;
};

using QueryItems = QList<QueryItem>;
