#pragma once

#include <QString>
#include <QUuid>

// The 36-character upper-case form, hyphens and no braces, that the files and sheet IDs use.
inline QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}
