#pragma once

#include <QString>

// What the MIME database says about a file-name extension (lower-case, without the dot): its
// MIME type, description and icon names. The default binary type counts as no type. Answers are
// cached per extension. Any thread.
namespace FileTypes {

struct TypeInfo
{
    QString mimeType;        // empty: no type known
    QString description;     // empty: none
    QString iconName;        // the type's own icon, "" without a type
    QString genericIconName; // its generic family's icon, "" without a type
};

TypeInfo forExtension(const QString &extension);

// The MIME type an upload of the file name is sent with: the extension's, else
// "application/octet-stream".
QString uploadContentType(const QString &fileName);

} // namespace FileTypes
