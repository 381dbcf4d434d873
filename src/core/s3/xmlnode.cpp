#include "core/s3/xmlnode.h"

#include <QXmlStreamReader>

QByteArray XmlNode::withoutLeadingBlanks(const QByteArray &body)
{
    qsizetype start = 0;
    while (start < body.size() && (body[start] == ' ' || body[start] == '\t' ||
                                   body[start] == '\n' || body[start] == '\r'))
        ++start;
    // The common case shares the body; only a reply with blanks is copied.
    return start == 0 ? body : body.sliced(start);
}

std::shared_ptr<const XmlNode> XmlNode::parse(const QByteArray &body, qsizetype maxElements)
{
    qsizetype elements = 0;
    QXmlStreamReader reader(withoutLeadingBlanks(body));
    reader.setNamespaceProcessing(false);

    std::shared_ptr<XmlNode> root;
    std::vector<std::shared_ptr<XmlNode>> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() == size_t(kMaxDepth) || ++elements > maxElements)
                return nullptr;
            std::shared_ptr<XmlNode> node(new XmlNode(reader.qualifiedName().toString()));
            // Namespaces are not processed, so a declaration is one more attribute.
            if (const QXmlStreamAttributes attributes = reader.attributes();
                attributes.hasAttribute(QLatin1String("xmlns")))
                node->m_defaultNamespace = attributes.value(QLatin1String("xmlns")).toString();
            if (open.empty()) {
                root = node;
            } else {
                node->m_parent = open.back();
                open.back()->m_children.push_back(node);
            }
            open.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // CDATA sections are left out of the tree, as comments and processing instructions are.
            if (!open.empty() && !reader.isCDATA())
                open.back()->m_text += reader.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A reply has no business declaring entities; refusing the DTD keeps expansion
            // attacks out.
            return nullptr;
        default:
            break;
        }
    }
    if (reader.hasError())
        return nullptr;
    return root;
}

XmlNode::~XmlNode()
{
    // Children only this node holds are taken apart here, so each is destroyed with no children
    // of its own; a child someone else still holds keeps its subtree.
    std::vector<std::shared_ptr<XmlNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::shared_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1) {
            for (auto &child : node->m_children)
                pending.push_back(std::move(child));
            node->m_children.clear();
        }
    }
}

const XmlNode *XmlNode::child(QStringView name) const
{
    for (const auto &node : m_children) {
        if (node->m_name == name)
            return node.get();
    }
    return nullptr;
}

QList<const XmlNode *> XmlNode::all(QStringView name) const
{
    QList<const XmlNode *> matches;
    for (const auto &node : m_children) {
        if (node->m_name == name)
            matches.append(node.get());
    }
    return matches;
}

QString XmlNode::childText(QStringView name) const
{
    const XmlNode *node = child(name);
    if (!node)
        return QString();
    QString trimmed = node->m_text.trimmed();
    if (trimmed.isNull())
        trimmed = QLatin1String("");
    return trimmed;
}
