#include "core/s3/listingreader.h"

#include "core/s3/s3dateparser.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

#include <QXmlStreamReader>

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
    // Read straight from the tokens: a page holds thousands of elements, and a tree of them costs
    // more than the tokenising. The rules are the tree's: the first element of a name counts,
    // an element's text is its own character data (CDATA aside), and the whole body must be a
    // well-formed document without a DTD, nesting at most XmlNode::kMaxDepth levels.
    struct Entry
    {
        QString key;
        QString size;
        std::optional<QString> lastModified;
        QString etag;
        bool hasKey = false;
        bool hasSize = false;
        bool hasETag = false;
    };
    enum class Inside { Other, Contents, CommonPrefixes };

    QXmlStreamReader reader(body);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    bool hasRoot = false;
    Inside inside = Inside::Other;
    std::optional<QString> truncated;
    std::optional<QString> token;
    std::optional<QString> encoding;
    std::optional<QString> prefix;
    Entry entry;
    QList<Entry> entries;
    QList<QString> prefixes;
    // The text being collected, and the level of the element it belongs to.
    QString *text = nullptr;
    int textDepth = 0;
    const auto collect = [&](std::optional<QString> &field) {
        if (field)
            return;
        field.emplace();
        text = &*field;
        textDepth = depth;
    };
    const auto collectOnce = [&](QString &field, bool &seen) {
        if (seen)
            return;
        seen = true;
        text = &field;
        textDepth = depth;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (depth == XmlNode::kMaxDepth)
                throw S3Error::unparsableResponse();
            ++depth;
            const QStringView name = reader.qualifiedName();
            if (depth == 1) {
                hasRoot = true;
            } else if (depth == 2) {
                inside = Inside::Other;
                if (name == u"Contents") {
                    inside = Inside::Contents;
                    entry = Entry();
                } else if (name == u"CommonPrefixes") {
                    inside = Inside::CommonPrefixes;
                    prefix.reset();
                } else if (name == u"IsTruncated") {
                    collect(truncated);
                } else if (name == u"NextContinuationToken") {
                    collect(token);
                } else if (name == u"EncodingType") {
                    collect(encoding);
                }
            } else if (depth == 3 && inside == Inside::Contents) {
                if (name == u"Key")
                    collectOnce(entry.key, entry.hasKey);
                else if (name == u"Size")
                    collectOnce(entry.size, entry.hasSize);
                else if (name == u"LastModified")
                    collect(entry.lastModified);
                else if (name == u"ETag")
                    collectOnce(entry.etag, entry.hasETag);
            } else if (depth == 3 && inside == Inside::CommonPrefixes && name == u"Prefix") {
                collect(prefix);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (text && depth == textDepth)
                text = nullptr;
            if (depth == 2 && inside == Inside::Contents)
                entries.append(std::move(entry));
            else if (depth == 2 && inside == Inside::CommonPrefixes && prefix)
                prefixes.append(std::move(*prefix));
            if (depth == 2)
                inside = Inside::Other;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (text && depth == textDepth && !reader.isCDATA())
                text->append(reader.text());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A reply has no business declaring entities; refusing the DTD keeps expansion
            // attacks out.
            throw S3Error::unparsableResponse();
        default:
            break;
        }
    }
    if (reader.hasError() || !hasRoot)
        throw S3Error::unparsableResponse();

    ObjectPage page;
    page.isTruncated = truncated && truncated->trimmed() == QLatin1String("true");
    if (token)
        page.nextContinuationToken = token->trimmed();

    // Keys and prefixes are taken exactly as listed: a blank at either end is part of the key,
    // and trimming it would make a later delete or download act on another object. The encoding
    // may be named after the names it applies to, so they are decoded only now.
    const bool encoded = encoding && encoding->trimmed() == QLatin1String("url");
    const auto name = [encoded](const QString &listed) {
        return encoded ? urlDecoded(listed) : listed;
    };
    page.commonPrefixes.reserve(prefixes.size());
    for (const QString &listed : std::as_const(prefixes))
        page.commonPrefixes.append(name(listed));
    page.objects.reserve(entries.size());
    for (const Entry &listed : std::as_const(entries)) {
        if (!listed.hasKey)
            continue;
        const QString key = name(listed.key);
        if (key.isEmpty())
            continue;
        if (key == requestedPrefix && key.endsWith(QLatin1Char('/')))
            continue;
        S3Object object;
        object.key = key;
        object.size = decimalSize(listed.size.trimmed());
        if (listed.lastModified)
            object.lastModified = S3DateParser::date(listed.lastModified->trimmed());
        object.etag = listed.etag.trimmed().remove(QLatin1Char('"'));
        page.objects.append(std::move(object));
    }
    return page;
}

} // namespace ListingReader
