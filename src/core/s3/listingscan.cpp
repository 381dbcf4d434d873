#include "core/s3/listingscan.h"

#include "core/s3/s3error.h"
#include "core/s3/s3namespace.h"
#include "core/s3/xmlnode.h"

#include <QXmlStreamReader>

namespace {

// Follows the tokens and keeps the text of the elements a page is read from: the root's
// children (level 2) and the children of its Contents and CommonPrefixes (level 3).
class Scanner
{
public:
    void start(QStringView name);
    void end();
    void characters(QStringView text)
    {
        if (m_text && m_depth == m_textDepth)
            m_text->append(text);
    }
    int depth() const { return m_depth; }
    bool sawRoot() const { return m_sawRoot; }
    ListingScan take() { return std::move(m_scan); }

private:
    enum class Inside { Other, Contents, CommonPrefixes };

    // Collects the text of the element just started into `field`, unless an earlier element
    // of the same name already filled it.
    void collect(std::optional<QString> &field)
    {
        if (field)
            return;
        field.emplace();
        m_text = &*field;
        m_textDepth = m_depth;
    }

    ListingScan m_scan;
    ListingScan::Entry m_entry;
    std::optional<QString> m_prefix;
    Inside m_inside = Inside::Other;
    int m_depth = 0;
    bool m_sawRoot = false;
    QString *m_text = nullptr;
    int m_textDepth = 0;
};

void Scanner::start(QStringView name)
{
    ++m_depth;
    if (m_depth == 1) {
        m_sawRoot = true;
    } else if (m_depth == 2) {
        m_inside = Inside::Other;
        if (name == u"Contents") {
            m_inside = Inside::Contents;
            m_entry = ListingScan::Entry();
        } else if (name == u"CommonPrefixes") {
            m_inside = Inside::CommonPrefixes;
            m_prefix.reset();
        } else if (name == u"IsTruncated") {
            collect(m_scan.isTruncated);
        } else if (name == u"NextContinuationToken") {
            collect(m_scan.nextContinuationToken);
        } else if (name == u"EncodingType") {
            collect(m_scan.encodingType);
        }
    } else if (m_depth == 3 && m_inside == Inside::Contents) {
        if (name == u"Key")
            collect(m_entry.key);
        else if (name == u"Size")
            collect(m_entry.size);
        else if (name == u"LastModified")
            collect(m_entry.lastModified);
        else if (name == u"ETag")
            collect(m_entry.etag);
    } else if (m_depth == 3 && m_inside == Inside::CommonPrefixes && name == u"Prefix") {
        collect(m_prefix);
    }
}

void Scanner::end()
{
    if (m_text && m_depth == m_textDepth)
        m_text = nullptr;
    if (m_depth == 2) {
        if (m_inside == Inside::Contents)
            m_scan.contents.append(std::move(m_entry));
        else if (m_inside == Inside::CommonPrefixes && m_prefix)
            m_scan.commonPrefixes.append(std::move(*m_prefix));
        m_inside = Inside::Other;
    }
    --m_depth;
}

// Whether the root element just started is a ListObjectsV2 result. Anything else (an HTML page
// from a proxy, another namespace's document) is no listing, and must not pass for an empty one.
bool isListing(const QXmlStreamReader &reader)
{
    const QStringView declared = reader.attributes().value(QLatin1String("xmlns"));
    return reader.qualifiedName() == u"ListBucketResult" &&
           (declared.isEmpty() || declared == QLatin1String(kS3XmlNamespace));
}

} // namespace

ListingScan ListingScan::read(const QByteArray &body)
{
    QXmlStreamReader reader(XmlNode::withoutLeadingBlanks(body));
    reader.setNamespaceProcessing(false);
    Scanner scanner;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (scanner.depth() == XmlNode::kMaxDepth)
                throw S3Error::unparsableResponse();
            if (scanner.depth() == 0 && !isListing(reader))
                throw S3Error::unparsableResponse();
            // The name as written, prefix included: namespaces are not processed.
            scanner.start(reader.qualifiedName());
            break;
        case QXmlStreamReader::EndElement:
            scanner.end();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                scanner.characters(reader.text());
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
    if (reader.hasError() || !scanner.sawRoot())
        throw S3Error::unparsableResponse();
    return scanner.take();
}
