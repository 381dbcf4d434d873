/*
 * Splits a key at its last inner slash, after dropping one final slash.
 */
#include "core/s3/objectkey.h"

namespace ObjectKey {

namespace {

QStringView withoutFolderSlash(QStringView key)
{
    return isFolder(key) ? key.chopped(1) : key;
}

} // namespace

bool isFolder(QStringView key)
{
    return key.endsWith(QLatin1Char('/'));
}

QString name(QStringView key)
{
    const QStringView path = withoutFolderSlash(key);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

QString parent(QStringView key)
{
    // "a/b/" becomes "a/b", whose slash at 1 gives "a/"; no slash gives -1 + 1 = 0, so "".
    const QStringView path = withoutFolderSlash(key);
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

} // namespace ObjectKey
