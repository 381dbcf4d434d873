#include "core/s3/listingreader.h"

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
    if (text.size() == digitsFrom)
        return 0;
    for (qsizetype i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return 0;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

ObjectPage objectPage(const QByteArray &body, const QString &requestedPrefix)
{
    const auto root = parseOrFail(body);
    ObjectPage page;
    page.isTruncated = root->childText(u"IsTruncated") == QLatin1String("true");
    if (root->child(u"NextContinuationToken"))
        page.nextContinuationToken = root->childText(u"NextContinuationToken");

    // Keys and prefixes are taken exactly as listed: a blank at either end is part of the key,
    // and trimming it would make a later delete or download act on another object.
    const bool encoded = root->childText(u"EncodingType") == QLatin1String("url");
    const auto name = [encoded](const XmlNode &node) {
        return encoded ? urlDecoded(node.text()) : node.text();
    };
    for (const XmlNode *common : root->all(u"CommonPrefixes")) {
        if (const XmlNode *prefix = common->child(u"Prefix"))
            page.commonPrefixes.append(name(*prefix));
    }
    for (const XmlNode *entry : root->all(u"Contents")) {
        const XmlNode *keyNode = entry->child(u"Key");
        if (!keyNode)
            continue;
        const QString key = name(*keyNode);
        if (key.isEmpty())
            continue;
        if (key == requestedPrefix && key.endsWith(QLatin1Char('/')))
            continue;
        S3Object object;
        object.key = key;
        object.size = decimalSize(entry->childText(u"Size"));
        object.lastModified = dateOf(*entry, u"LastModified");
        object.etag = entry->childText(u"ETag").remove(QLatin1Char('"'));
        page.objects.append(object);
    }
    return page;
}

} // namespace ListingReader
