#include "core/s3/listingreader.h"

#include "core/s3/listingscan.h"
#include "core/s3/s3dateparser.h"
#include "core/s3/s3error.h"
#include "core/s3/xmlnode.h"

#include <QStringDecoder>

namespace ListingReader {

namespace {

// R2 keeps up to a million buckets in an account, each listed as three elements.
constexpr qsizetype kMaxBucketListElements = 3 * 1000 * 1000 + 2;

std::shared_ptr<const XmlNode> parseOrFail(const QByteArray &body, qsizetype maxElements)
{
    auto root = XmlNode::parse(body, maxElements);
    if (!root)
        throw S3Error::unparsableResponse();
    return root;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A name as the server encoded it: "+" is a space, "%" and two hex digits a byte, and the bytes
// UTF-8. A malformed escape or bytes that are not UTF-8 fail the page: decoding them leniently
// would make up a key (every bad sequence the same U+FFFD), and a delete or download of it would
// act on another object.
QString urlDecoded(const QString &text)
{
    const QByteArray listed = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const char c = listed[i];
        if (c == '+') {
            bytes.append(' ');
        } else if (c != '%') {
            bytes.append(c);
        } else {
            const int high = i + 1 < listed.size() ? hexValue(listed[i + 1]) : -1;
            const int low = i + 2 < listed.size() ? hexValue(listed[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw S3Error::unparsableResponse();
            bytes.append(char(high * 16 + low));
            i += 2;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder(bytes);
    if (decoder.hasError())
        throw S3Error::unparsableResponse();
    return name;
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
    const auto root = parseOrFail(body, kMaxBucketListElements);
    // Another document (a proxy's sign-in page) is no bucket list, not an empty one.
    if (!S3Error::isS3Document(*root, u"ListAllMyBucketsResult"))
        throw S3Error::unparsableResponse();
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

std::optional<qint64> decimalSize(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

ObjectPage objectPage(const QByteArray &body, const QString &requestedPrefix)
{
    const ListingScan scan = ListingScan::read(body);
    const auto trimmed = [](const std::optional<QString> &text) {
        return text ? text->trimmed() : QString();
    };
    ObjectPage page;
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
        if (key.isEmpty() || (key == requestedPrefix && key.endsWith(QLatin1Char('/'))))
            continue;
        S3Object object;
        object.key = std::move(key);
        // Sizes are added up and compared with what a download received: one that is not a
        // byte count the client can hold fails the page rather than count as some other number.
        if (entry.size) {
            const std::optional<qint64> size = decimalSize(entry.size->trimmed());
            if (!size)
                throw S3Error::unparsableResponse();
            object.size = *size;
        }
        if (entry.lastModified)
            object.lastModified = S3DateParser::date(entry.lastModified->trimmed());
        object.etag = trimmed(entry.etag).remove(QLatin1Char('"'));
        page.objects.append(std::move(object));
    }
    return page;
}

} // namespace ListingReader
