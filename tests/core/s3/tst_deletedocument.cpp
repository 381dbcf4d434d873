/*
 * Compares the XML that DeleteDocument builds with exact bytes, since the digest sent along covers
 * those bytes and a stray blank would change it. Keys go in as strings, come out escaped, and are
 * then read back through XmlNode to show that the escaping loses nothing. Keys that XML has no way
 * to express are told apart by canCarry.
 */
#include "core/s3/deletedocument.h"
#include "core/s3/xmlnode.h"

#include <QTest>

// The body of a multi-object delete and its Content-MD5.
class TstDeleteDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void documentIsCompactAndQuiet();
    void keyIsEscaped_data();
    void keyIsEscaped();
    void escapedKeysReadBackExactly();
    void contentMD5MatchesAnIndependentDigest();
    void keysXmlCannotCarry_data();
    void keysXmlCannotCarry();
};

namespace {

// Shared start of the expected documents; it also pins that no XML declaration and no white space
// come before the first Object.
const QByteArray kOpening =
    "<Delete xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Quiet>true</Quiet>";

} // namespace

void TstDeleteDocument::documentIsCompactAndQuiet()
{
    QCOMPARE(DeleteDocument::build({}), kOpening + "</Delete>");
    // Keys keep their order and a repeated key is written again: nothing is sorted or merged.
    QCOMPARE(DeleteDocument::build({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}),
             kOpening + "<Object><Key>b</Key></Object><Object><Key>a</Key></Object>"
                        "<Object><Key>b</Key></Object></Delete>");
}

void TstDeleteDocument::keyIsEscaped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("markup") << QStringLiteral("a&b<c>d") << QByteArray("a&amp;b&lt;c&gt;d");
    // The ampersand is escaped whatever follows it; leaving it alone would make the parser read
    // the key as x&y.
    QTest::newRow("already escaped") << QStringLiteral("x&amp;y") << QByteArray("x&amp;amp;y");
    QTest::newRow("quotes stay") << QStringLiteral("it's \"q\"") << QByteArray("it's \"q\"");
    // An empty key still gets its Object, with an empty Key inside.
    QTest::newRow("empty") << QString() << QByteArray();
    // An XML parser turns a raw carriage return into a line feed, so only a character reference
    // keeps it.
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("a&#13;b");
    QTest::newRow("line break and tab")
        << QStringLiteral("a\r\n\tb") << QByteArray("a&#13;&#10;&#9;b");
    // 0x85 is 133 in decimal.
    QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << QByteArray("a&#133;b");
    QTest::newRow("non-ASCII") << QStringLiteral("café/ファイル")
                               << QStringLiteral("café/ファイル").toUtf8();
}

void TstDeleteDocument::keyIsEscaped()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, written);
    QCOMPARE(DeleteDocument::build({key}),
             kOpening + "<Object><Key>" + written + "</Key></Object></Delete>");
}

void TstDeleteDocument::escapedKeysReadBackExactly()
{
    // What an XML parser reads is the key that was listed, carriage returns included.
    const QStringList keys = {QStringLiteral("a\rb"), QStringLiteral("c\r\nd\te"),
                              QStringLiteral("<&>"), QStringLiteral("x\u0085y")};
    const auto root = XmlNode::parse(DeleteDocument::build(keys));
    // Checked first, because the loop below dereferences the root.
    QVERIFY(root);
    QStringList read;
    for (const XmlNode *object : root->all(u"Object"))
        read.append(object->child(u"Key")->text());
    QCOMPARE(read, keys);
}

void TstDeleteDocument::keysXmlCannotCarry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("carried");
    QTest::newRow("plain") << QStringLiteral("a/b c.txt") << true;
    // These three are the only characters below U+0020 that XML 1.0 allows.
    QTest::newRow("tab, line feed, carriage return") << QStringLiteral("a\t\n\rb") << true;
    // A QString holds this character as two surrogates, which are valid only as a pair; the last
    // two rows have one half alone.
    QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600b") << true;
    QTest::newRow("U+0001") << QStringLiteral("a\u0001b") << false;
    QTest::newRow("U+001F") << QStringLiteral("a\u001Fb") << false;
    QTest::newRow("U+FFFE") << QStringLiteral("a\uFFFEb") << false;
    QTest::newRow("lone high surrogate") << QString(QChar(0xD800)) + QStringLiteral("b") << false;
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC00) << false;
}

void TstDeleteDocument::keysXmlCannotCarry()
{
    QFETCH(QString, key);
    QFETCH(bool, carried);
    QCOMPARE(DeleteDocument::canCarry(key), carried);
}

void TstDeleteDocument::contentMD5MatchesAnIndependentDigest()
{
    // Computed with Python's hashlib over the same bytes.
    const QByteArray document =
        DeleteDocument::build({QStringLiteral("photos/a.jpg"), QStringLiteral("a&b<c>d")});
    // Base64 of the 16 raw digest bytes, hence 24 characters, not the usual 32 hex digits.
    QCOMPARE(DeleteDocument::contentMD5(document), QStringLiteral("HPZXi4LEjWBV3IxLTKJK5g=="));
    // RFC 1321's vector for the empty input.
    QCOMPARE(DeleteDocument::contentMD5({}), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
}

QTEST_GUILESS_MAIN(TstDeleteDocument)
#include "tst_deletedocument.moc"
