#include "ui/model/browseritem.h"

#include "core/s3/s3object.h"

#include <QHashFunctions>
#include <QMimeDatabase>
#include <QMimeType>

namespace {

// Every word (text between spaces, tabs or line breaks) with an upper-case first letter and
// lower-case remaining letters; the separators stay as they are.
QString capitalizedWords(const QString &text)
{
    QString result = text.toLower();
    bool atWordStart = true;
    for (QChar &c : result) {
        const bool separator = c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
                               c == QLatin1Char('\n') || c == QLatin1Char('\r');
        if (!separator && atWordStart)
            c = c.toUpper();
        atWordStart = separator;
    }
    return result;
}

// The description of the type the extension names, or empty when no type claims it. A name is
// matched against the type database's patterns; the default binary type is not a match.
QString typeDescription(const QString &extension)
{
    static const QMimeDatabase database;
    const QList<QMimeType> types =
        database.mimeTypesForFileName(QStringLiteral("file.") + extension);
    return types.isEmpty() ? QString() : types.first().comment();
}

} // namespace

BrowserItem BrowserItem::folder(const QString &prefix)
{
    return {prefix, true, 0, std::nullopt, QString()};
}

BrowserItem BrowserItem::file(const S3Object &object)
{
    return {object.key, false, object.size, object.lastModified, object.etag};
}

QString BrowserItem::name() const
{
    QString path = isFolder ? key.chopped(key.isEmpty() ? 0 : 1) : key;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString BrowserItem::fileExtension() const
{
    const QString itemName = name();
    const qsizetype dot = itemName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : itemName.mid(dot + 1).toLower();
}

QString BrowserItem::kindDescription() const
{
    if (isFolder)
        return QStringLiteral("Folder");
    const QString extension = fileExtension();
    const QString description = typeDescription(extension);
    if (!description.isEmpty())
        return capitalizedWords(description);
    if (extension.isEmpty())
        return QStringLiteral("Document");
    return extension.toUpper() + QStringLiteral(" File");
}

QDateTime BrowserItem::sortableModified() const
{
    // The platform's "distant past": 1 January of year 1, UTC.
    static const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return modified.value_or(distantPast);
}

size_t qHash(const BrowserItem &item, size_t seed)
{
    return qHashMulti(seed, item.key, item.isFolder, item.size,
                      item.modified ? item.modified->toMSecsSinceEpoch() : qint64(-1), item.etag);
}
