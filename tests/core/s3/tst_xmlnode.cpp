#include "core/s3/s3dateparser.h"
#include "core/s3/xmlnode.h"

#include <QTest>

class TstXmlNode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keepsEachElementsOwnText_data();
    void keepsEachElementsOwnText();
    void indentationIsTextThatReadersTrim();
    void findsChildrenByExactName();
    void keepsNamesAsWrittenWithoutNamespaces_data();
    void keepsNamesAsWrittenWithoutNamespaces();
    void emptyElementIsARootWithNothingInIt();
    void refusesWhatIsNotAWholeDocument_data();
    void refusesWhatIsNotAWholeDocument();
    void readsNestingUpToTheLimitAndNoDeeper();
    void readsElementsUpToTheLimitAndNoMore();
    void childTextIsNullOnlyForAMissingChild();
    void parentLinkDoesNotKeepTheTreeAlive();
    void readsPublishedTimestamps_data();
    void readsPublishedTimestamps();
    void rejectsOtherDateForms_data();
    void rejectsOtherDateForms();
};

void TstXmlNode::keepsEachElementsOwnText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("rootText");
    QTest::addColumn<QString>("childText");

    QTest::newRow("text around a child") << QByteArray("<a>x<b>y</b>z</a>") << "xz"
                                         << "y";
    QTest::newRow("entities resolved")
        << QByteArray("<a>&amp;&lt;&#x41;<b>&quot;&apos;&gt;</b></a>") << "&<A"
        << "\"'>";
    QTest::newRow("CDATA dropped") << QByteArray("<a>x<![CDATA[<c>]]>z<b>y</b></a>") << "xz"
                                   << "y";
    QTest::newRow("comments and instructions ignored")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--c--><a>x<!--c-->z<?pi d?>"
                      "<b>y</b></a>\n")
        << "xz"
        << "y";
    QTest::newRow("non-ASCII in UTF-8") << QByteArray("<a>Grüße<b>日本</b></a>") << "Grüße"
                                        << "日本";
}

void TstXmlNode::keepsEachElementsOwnText()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, rootText);
    QFETCH(QString, childText);

    const auto root = XmlNode::parse(body);
    QVERIFY(root);
    QCOMPARE(root->name(), QStringLiteral("a"));
    QCOMPARE(root->text(), rootText);
    QCOMPARE(root->children().size(), size_t(1));
    QCOMPARE(root->children().front()->name(), QStringLiteral("b"));
    QCOMPARE(root->children().front()->text(), childText);
}

void TstXmlNode::indentationIsTextThatReadersTrim()
{
    const auto root = XmlNode::parse("<Error>\n  <Code>\n    NoSuchKey\n  </Code>\n  <Message>"
                                     "  The key does not exist. </Message>\n</Error>\n");
    QVERIFY(root);
    QCOMPARE(root->text(), QStringLiteral("\n  \n  \n"));
    QCOMPARE(root->child(u"Code")->text(), QStringLiteral("\n    NoSuchKey\n  "));
    QCOMPARE(root->childText(u"Code"), QStringLiteral("NoSuchKey"));
    QCOMPARE(root->childText(u"Message"), QStringLiteral("The key does not exist."));
}

void TstXmlNode::findsChildrenByExactName()
{
    const auto root = XmlNode::parse("<r><k>1</k><x><k>nested</k></x><k>2</k><K>3</K></r>");
    QVERIFY(root);
    QCOMPARE(root->child(u"k")->text(), QStringLiteral("1"));
    const QList<const XmlNode *> all = root->all(u"k");
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0)->text(), QStringLiteral("1"));
    QCOMPARE(all.at(1)->text(), QStringLiteral("2"));
    QCOMPARE(root->child(u"K")->text(), QStringLiteral("3"));
    QCOMPARE(root->child(u"nested"), nullptr);
    QVERIFY(root->all(u"missing").isEmpty());
}

void TstXmlNode::keepsNamesAsWrittenWithoutNamespaces_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matchesError");

    QTest::newRow("default namespace")
        << QByteArray("<Error xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Code>C</Code>"
                      "</Error>")
        << "Error" << true;
    QTest::newRow("prefixed") << QByteArray("<s3:Error xmlns:s3=\"urn:x\"><Code>C</Code>"
                                            "</s3:Error>")
                              << "s3:Error" << false;
    QTest::newRow("lower case") << QByteArray("<error><Code>C</Code></error>") << "error" << false;
}

void TstXmlNode::keepsNamesAsWrittenWithoutNamespaces()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(bool, matchesError);

    const auto root = XmlNode::parse(body);
    QVERIFY(root);
    QCOMPARE(root->name(), name);
    QCOMPARE(root->name() == u"Error", matchesError);
    QCOMPARE(root->childText(u"Code"), QStringLiteral("C"));
}

void TstXmlNode::emptyElementIsARootWithNothingInIt()
{
    for (const QByteArray &body : {QByteArray("<Error/>"), QByteArray("<Error></Error>")}) {
        const auto root = XmlNode::parse(body);
        QVERIFY(root);
        QCOMPARE(root->name(), QStringLiteral("Error"));
        QVERIFY(root->text().isEmpty());
        QVERIFY(root->children().empty());
        QVERIFY(!root->parent());
    }
}

void TstXmlNode::refusesWhatIsNotAWholeDocument_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray(" \n");
    QTest::newRow("plain text") << QByteArray("Service Unavailable");
    QTest::newRow("HTML page") << QByteArray("<!DOCTYPE html><html><head><title>502</title></head>"
                                             "<body><h1>Bad Gateway</h1><hr><br></body></html>");
    QTest::newRow("HTML without doctype") << QByteArray("<html><body><p>Bad<br></body></html>");
    QTest::newRow("truncated") << QByteArray("<ListBucketResult><Contents><Key>a</Key>");
    QTest::newRow("mismatched tags") << QByteArray("<a><b></a></b>");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>");
    QTest::newRow("DTD without entities") << QByteArray("<!DOCTYPE a><a>x</a>");
    QTest::newRow("internal entity")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"expanded\">]><a>&e;</a>");
    QTest::newRow("entity expansion")
        << QByteArray("<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxx\">"
                      "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">"
                      "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\">]><a>&a2;</a>");
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>");
}

void TstXmlNode::refusesWhatIsNotAWholeDocument()
{
    QFETCH(QByteArray, body);
    QVERIFY(!XmlNode::parse(body));
}

void TstXmlNode::readsNestingUpToTheLimitAndNoDeeper()
{
    const auto nested = [](int depth) {
        return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    const auto root = XmlNode::parse(nested(XmlNode::kMaxDepth));
    QVERIFY(root);
    int depth = 1;
    for (const XmlNode *node = root.get(); !node->children().empty();
         node = node->children().front().get())
        ++depth;
    QCOMPARE(depth, XmlNode::kMaxDepth);

    QVERIFY(!XmlNode::parse(nested(XmlNode::kMaxDepth + 1)));
    // A hostile reply: refused, and what was read of it freed without overflowing the stack.
    QVERIFY(!XmlNode::parse(nested(100000)));
}

void TstXmlNode::readsElementsUpToTheLimitAndNoMore()
{
    // The root and its children.
    const auto flat = [](qsizetype elements) {
        return "<r>" + QByteArray("<a/>").repeated(elements - 1) + "</r>";
    };
    const auto root = XmlNode::parse(flat(XmlNode::kMaxElements));
    QVERIFY(root);
    QCOMPARE(qsizetype(root->children().size()), XmlNode::kMaxElements - 1);
    QVERIFY(!XmlNode::parse(flat(XmlNode::kMaxElements + 1)));
    QVERIFY(XmlNode::parse(flat(XmlNode::kMaxElements + 1), XmlNode::kMaxElements + 1));
}

void TstXmlNode::childTextIsNullOnlyForAMissingChild()
{
    const auto root = XmlNode::parse("<r><empty/><blank>  </blank></r>");
    QVERIFY(root);
    QVERIFY(root->childText(u"missing").isNull());
    for (const auto name : {u"empty", u"blank"}) {
        const QString text = root->childText(name);
        QVERIFY(!text.isNull());
        QVERIFY(text.isEmpty());
    }
}

void TstXmlNode::parentLinkDoesNotKeepTheTreeAlive()
{
    auto root = XmlNode::parse("<a><b><c/></b></a>");
    QVERIFY(root);
    std::shared_ptr<const XmlNode> b = root->children().front();
    const XmlNode *c = b->children().front().get();
    QCOMPARE(c->parent(), b);
    QCOMPARE(b->parent(), root);

    const std::weak_ptr<const XmlNode> watch = root;
    root.reset();
    QVERIFY(watch.expired());
    QVERIFY(!b->parent());
}

void TstXmlNode::readsPublishedTimestamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDate day(2025, 1, 31);
    QTest::newRow("plain") << "2025-01-31T23:59:59Z" << QDateTime(day, QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("zero fraction")
        << "2025-01-31T23:59:59.000Z" << QDateTime(day, QTime(23, 59, 59), Qt::UTC);
    QTest::newRow("milliseconds") << "2025-01-31T23:59:59.123Z"
                                  << QDateTime(day, QTime(23, 59, 59, 123), Qt::UTC);
    QTest::newRow("long fraction truncated")
        << "2025-01-31T23:59:59.1239Z" << QDateTime(day, QTime(23, 59, 59, 123), Qt::UTC);
    QTest::newRow("one fraction digit")
        << "2025-01-31T23:59:59.5Z" << QDateTime(day, QTime(23, 59, 59, 500), Qt::UTC);
    QTest::newRow("ahead of UTC") << "2025-01-31T23:59:59+01:00"
                                  << QDateTime(day, QTime(22, 59, 59), Qt::UTC);
    QTest::newRow("behind UTC across midnight")
        << "2025-01-31T23:59:59.250-05:30"
        << QDateTime(QDate(2025, 2, 1), QTime(5, 29, 59, 250), Qt::UTC);
    QTest::newRow("leap day") << "2024-02-29T00:00:00Z"
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
}

void TstXmlNode::readsPublishedTimestamps()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto date = S3DateParser::date(text);
    QVERIFY(date);
    QCOMPARE(*date, expected);
    QCOMPARE(date->timeSpec(), Qt::UTC);
}

void TstXmlNode::rejectsOtherDateForms_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("bare date") << "2025-01-31";
    QTest::newRow("HTTP date") << "Fri, 31 Jan 2025 23:59:59 GMT";
    QTest::newRow("empty") << "";
    QTest::newRow("no zone") << "2025-01-31T23:59:59";
    QTest::newRow("surrounding blank") << " 2025-01-31T23:59:59Z";
    QTest::newRow("trailing text") << "2025-01-31T23:59:59Zx";
    QTest::newRow("offset without colon") << "2025-01-31T23:59:59+0100";
    QTest::newRow("empty fraction") << "2025-01-31T23:59:59.Z";
    QTest::newRow("no day") << "2025-02-30T00:00:00Z";
    QTest::newRow("hour 24") << "2025-01-31T24:00:00Z";
    QTest::newRow("space for T") << "2025-01-31 23:59:59Z";
    QTest::newRow("other digits") << QString::fromUtf8("٢٠٢٥-01-31T23:59:59Z");
}

void TstXmlNode::rejectsOtherDateForms()
{
    QFETCH(QString, text);
    QVERIFY(!S3DateParser::date(text));
}

QTEST_GUILESS_MAIN(TstXmlNode)
#include "tst_xmlnode.moc"
