/*
 * Looks up MIME details by extension through a cache guarded by one mutex, which is held across
 * the database query as well; uploadContentType() builds on that lookup.
 */
#include "ui/model/filetypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QMutex>
#include <QMutexLocker>

namespace FileTypes {

TypeInfo forExtension(const QString &extension)
{
    static QMutex mutex;
    static QHash<QString, TypeInfo> cache;
    const QMutexLocker locker(&mutex);
    if (const auto found = cache.constFind(extension); found != cache.constEnd())
        return *found;

    static const QMimeDatabase database;
    TypeInfo info;
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (!types.isEmpty() && !types.first().isDefault()) {
        const QMimeType &type = types.first();
        info = {type.name(), type.comment(), type.iconName(), type.genericIconName()};
    }
    // Unknown extensions are stored too, as empty info, so they are not looked up again.
    cache.insert(extension, info);
    return info;
}

QString uploadContentType(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "README" and ".bashrc" have no extension here, while "a.tar.GZ" gives "gz"; lower-casing
    // matches the cache's keys.
    const QString extension = dot <= 0 ? QString() : fileName.mid(dot + 1).toLower();
    const QString type = extension.isEmpty() ? QString() : forExtension(extension).mimeType;
    return type.isEmpty() ? QStringLiteral("application/octet-stream") : type;
}

} // namespace FileTypes
