#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// One element of an S3 XML reply, read by element name. A tree is built by parse() and never
// changed afterwards; the root owns its children and each child links back to its parent weakly,
// so releasing the root frees the whole tree. Built and read within one task; not shared.
class XmlNode
{
public:
    // The deepest nesting a reply may have, the root being level 1. S3 and Cloudflare replies
    // nest a handful of levels; a deeper document is hostile or broken.
    static constexpr int kMaxDepth = 32;
    // The most elements a reply's tree may hold. Each costs some 200 bytes, so a 64 MiB body of
    // "<a/>" would take gigabytes; an error or result document holds a few dozen, a batch
    // delete's result a few thousand.
    static constexpr qsizetype kMaxElements = 100000;

    // The root element of body; null when the body is empty, malformed or truncated, is not XML,
    // declares a DTD (entity declarations are refused, never expanded), or nests deeper than
    // kMaxDepth, or holds more than `maxElements` elements. Blanks before the document are
    // skipped: a server that answers 200 early sends them to keep the connection open, before
    // the XML declaration.
    static std::shared_ptr<const XmlNode> parse(const QByteArray &body,
                                                qsizetype maxElements = kMaxElements);
    // The body without the blanks (spaces, tabs, line breaks) before its first other byte.
    static QByteArray withoutLeadingBlanks(const QByteArray &body);

    // Frees the subtree one node after the other, never recursing once a level.
    ~XmlNode();
    XmlNode(const XmlNode &) = delete;
    XmlNode &operator=(const XmlNode &) = delete;

    // The name as written, prefix included: namespaces are not processed.
    const QString &name() const { return m_name; }
    // The element's own character data in arrival order, whitespace included, none of its
    // children's text. Untrimmed.
    const QString &text() const { return m_text; }
    // The value of the element's own xmlns attribute (its default namespace); null without one.
    const QString &defaultNamespace() const { return m_defaultNamespace; }
    const std::vector<std::shared_ptr<XmlNode>> &children() const { return m_children; }
    // Null for the root, and once the root has been released.
    std::shared_ptr<const XmlNode> parent() const { return m_parent.lock(); }

    // The first direct child with exactly this name, or null.
    const XmlNode *child(QStringView name) const;
    // Every direct child with exactly this name, in document order.
    QList<const XmlNode *> all(QStringView name) const;
    // The trimmed text of child(name); a null QString when there is no such child, an empty
    // (not null) one when the child has no text.
    QString childText(QStringView name) const;

private:
    explicit XmlNode(QString name) : m_name(std::move(name)) {}

    QString m_name;
    QString m_text;
    QString m_defaultNamespace;
    std::vector<std::shared_ptr<XmlNode>> m_children;
    std::weak_ptr<XmlNode> m_parent;
};
