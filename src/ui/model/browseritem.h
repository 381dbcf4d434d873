#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct S3Object;

// One entry of a folder listing: an object (a file) or a sub-folder that the "/" delimiter
// formed. Identity is `key` (a folder's key ends in "/"); equality compares all five fields, so
// a re-listed key whose size, date or tag changed is a different value. Plain value, any thread.
struct BrowserItem
{
    QString key;
    bool isFolder = false;
    qint64 size = 0; // 0 for folders
    std::optional<QDateTime> modified;
    QString etag; // without quotes; empty for folders and when the listing gave none

    // A sub-folder prefix of a listing page, exactly as listed.
    static BrowserItem folder(const QString &prefix);
    // An object of a listing page.
    static BrowserItem file(const S3Object &object);

    // The key's last piece, a folder's final "/" aside (ObjectKey::name): never holds a "/".
    QString name() const;
    // The text after the name's last ".", lower-cased; empty when there is none or the last dot
    // starts the name (".env").
    QString fileExtension() const;
    // The same rule for any name.
    static QString extensionOf(const QString &name);
    // "Folder"; else the described type of the extension, capitalized word by word; else
    // "Document" without an extension; else the extension in capitals + " File".
    QString kindDescription() const;
    // `modified`, or a date before every real one, so undated items sort first.
    QDateTime sortableModified() const;

    bool operator==(const BrowserItem &) const = default;
};

size_t qHash(const BrowserItem &item, size_t seed = 0);
