#include "ui/model/browseritem.h"

#include "core/s3/objectkey.h"
#include "core/s3/s3object.h"
#include "ui/model/filetypes.h"

#include <QHashFunctions>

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
    return ObjectKey::name(key);
}

QString BrowserItem::fileExtension() const
{
    return extensionOf(name());
}

QString BrowserItem::extensionOf(const QString &itemName)
{
    const qsizetype dot = itemName.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension: ".env" has none.
    return dot <= 0 ? QString() : itemName.mid(dot + 1).toLower();
}

QString BrowserItem::kindDescription() const
{
    if (isFolder)
        return QStringLiteral("Folder");
    const QString extension = fileExtension();
    const QString description = FileTypes::forExtension(extension).description;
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
