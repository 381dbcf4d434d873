/*
 * Turns listing bodies into buckets and object pages. Buckets are read through an XmlNode tree,
 * while an object page starts from the raw fields of ListingScan, so the code here decides what to
 * trim, decode or drop. Both paths throw on an unparsable body before any result is built, and
 * nothing is kept between calls.
 */
#include "core/s3/listingreader.h"

#include "core/s3/listingscan.h"
#include "core/s3/s3dateparser.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

namespace ListingReader {

namespace {

std::shared_ptr<const XmlNode> parseOrFail(const QByteArray &body)
{
    auto root = XmlNode::parse(body);
    if (!root)
        throw S3Error::unparsableResponse();
    return root;
}

QString urlDecoded(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Must come before the percent-decoding, or an escaped plus would turn into a space too:
    // "a+b%2Bc" gives "a b+c".
    bytes.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

std::optional<QDateTime> dateOf(const XmlNode &node, QStringView name)
{
    if (!node.child(name))
        return std::nullopt;
    return S3DateParser::date(node.childText(name));
}

} // namespace

QList<Bucket> buckets(const QByteArray &body)
{
    const auto root = parseOrFail(body);
    QList<Bucket> result;
    const XmlNode *list = root->child(u"Buckets");
    if (!list)
        return result;
    for (const XmlNode *entry : list->all(u"Bucket")) {
        const QString name = entry->childText(u"Name");
        if (name.isEmpty())
            continue;
        result.append({name, dateOf(*entry, u"CreationDate")});
    }
    return result;
}

qint64 decimalSize(const QString &text)
{
    qsizetype digitsFrom =
        (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) ? 1 : 0;
    // Empty text or a lone sign has no digits for the loop below to reject.
    if (text.size() == digitsFrom)
        return 0;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return 0;
    }
    // The digits may still overflow: 9223372036854775808, one above the largest qint64, clears ok
    // and gives 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

ObjectPage objectPage(const QByteArray &body, const QString &requestedPrefix)
{
    const ListingScan scan = ListingScan::read(body);
    const auto trimmed = [](const std::optional<QString> &text) {
        return text ? text->trimmed() : QString();
    };
    ObjectPage page;
    // An absent field reads as empty text, so it counts as not truncated; the comparison is
    // case-sensitive.
    page.isTruncated = trimmed(scan.isTruncated) == QLatin1String("true");
    if (scan.nextContinuationToken)
        page.nextContinuationToken = scan.nextContinuationToken->trimmed();

    // Keys and prefixes are taken exactly as listed: a blank at either end is part of the key,
    // and trimming it would make a later delete or download act on another object.
    const bool encoded = trimmed(scan.encodingType) == QLatin1String("url");
    const auto name = [encoded](const QString &listed) {
        return encoded ? urlDecoded(listed) : listed;
    };
    page.commonPrefixes.reserve(scan.commonPrefixes.size());
    for (const QString &listed : scan.commonPrefixes)
        page.commonPrefixes.append(name(listed));
    page.objects.reserve(scan.contents.size());
    for (const ListingScan::Entry &entry : scan.contents) {
        if (!entry.key)
            continue;
        QString key = name(*entry.key);
        // Compared after decoding, so the prefix must be given unencoded. With "photos/"
        // requested, the key "photos/" is dropped and "photos/a.jpg" stays; a key "photo" that
        // equals its prefix also stays, as it has no final slash.
        if (key.isEmpty() || (key == requestedPrefix && key.endsWith(QLatin1Char('/'))))
            continue;
        S3Object object;
        object.key = std::move(key);
        object.size = decimalSize(trimmed(entry.size));
        if (entry.lastModified)
            object.lastModified = S3DateParser::date(entry.lastModified->trimmed());
        object.etag = trimmed(entry.etag).remove(QLatin1Char('"'));
        page.objects.append(std::move(object));
    }
    return page;
}

} // namespace ListingReader
