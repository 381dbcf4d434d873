/*
 * Checks the help articles as plain data, and the search over them, without a widget. The tests
 * build articles through helpBlocks() and pass keyText() in, so the shortcut texts don't depend on
 * the desktop the tests run on. shape() and allTexts() reduce blocks to strings that can be
 * compared or scanned. The index numbers used in the text tests are positions in the shapes listed
 * by articlesHaveTheirBlocks_data(), so a block added to an article can shift them.
 */
#include "ui/model/helparticles.h"
#include "ui/model/helpsearch.h"

#include <QRegularExpression>
#include <QTest>

// QTest::addColumn and QFETCH work only with types known to Qt's meta-type system.
Q_DECLARE_METATYPE(HelpTopic)

namespace {

// The key texts of this desktop's menus for the combinations the articles name, spelled without
// Qt Gui, which the model tests do without (tst_helpview sees the views pass Qt Gui's own).
QString keyText(QKeyCombination combination)
{
    QString text;
    // The modifiers come out in the fixed order Ctrl, Alt, Shift, however the combination was put
    // together.
    if (combination.keyboardModifiers() & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (combination.keyboardModifiers() & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    if (combination.keyboardModifiers() & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    switch (combination.key()) {
    case Qt::Key_Delete:
        return text + QStringLiteral("Del");
    case Qt::Key_Up:
        return text + QStringLiteral("Up");
    case Qt::Key_Left:
        return text + QStringLiteral("Left");
    case Qt::Key_Right:
        return text + QStringLiteral("Right");
    case Qt::Key_Return:
        return text + QStringLiteral("Return");
    case Qt::Key_Enter:
        return text + QStringLiteral("Enter");
    case Qt::Key_Space:
        return text + QStringLiteral("Space");
    case Qt::Key_Escape:
        return text + QStringLiteral("Esc");
    case Qt::Key_Menu:
        return text + QStringLiteral("Menu");
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F5:
    case Qt::Key_F10:
        // The codes of the function keys are consecutive, so Key_F10 - Key_F1 + 1 gives 10 and the
        // text "F10".
        return text + QStringLiteral("F") + QString::number(combination.key() - Qt::Key_F1 + 1);
    // Key_U has the code of "U", so with Control it gives "Ctrl+U". A named key such as Tab needs
    // a case of its own above: its code doesn't fit into 16 bits and the cast would cut it to a
    // control character.
    default:
        // Letters and punctuation: the key code is the character.
        return text + QChar(char16_t(combination.key()));
    }
}

// The article's shape: one letter per block, with the item count after S, B and K.
QString shape(const QList<HelpBlock> &blocks)
{
    QStringList parts;
    for (const HelpBlock &block : blocks) {
        // A kind without a case here adds no part, which leaves the shape one block short of the
        // article.
        switch (block.kind) {
        case HelpBlock::Kind::Paragraph:
            parts.append(QStringLiteral("P"));
            break;
        case HelpBlock::Kind::Heading:
            parts.append(QStringLiteral("H"));
            break;
        case HelpBlock::Kind::Steps:
            parts.append(QStringLiteral("S%1").arg(block.items.size()));
            break;
        case HelpBlock::Kind::Bullets:
            parts.append(QStringLiteral("B%1").arg(block.items.size()));
            break;
        case HelpBlock::Kind::Note:
            parts.append(QStringLiteral("N"));
            break;
        case HelpBlock::Kind::Warning:
            parts.append(QStringLiteral("W"));
            break;
        case HelpBlock::Kind::Shortcuts:
            parts.append(QStringLiteral("K%1").arg(block.shortcuts.size()));
            break;
        case HelpBlock::Kind::Link:
            parts.append(QStringLiteral("L"));
            break;
        }
    }
    return parts.join(u' ');
}

// Gathers the block's text, its items and both halves of each shortcut row. The url is not among
// them, so a scan of these texts doesn't cover link addresses.
QStringList allTexts(const HelpBlock &block)
{
    QStringList texts{block.text};
    texts += block.items;
    for (const HelpBlock::Shortcut &row : block.shortcuts)
        texts << row.keys << row.action;
    return texts;
}

} // namespace

// The class keeps no state between tests: each one builds its articles anew and can run alone.
class TstHelpArticles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void articlesHaveTheirBlocks_data();
    void articlesHaveTheirBlocks();
    void fixedTextsAreExact();
    void shortcutsListTheListingsKeys();
    void textsStateLinuxFacts();
    void onlyTheTwoLinkBlocksCarryAnAddress();
    void nextLeadsThroughEveryTopicToTheLast();
    void searchFindsByTitleAndShownText_data();
    void searchFindsByTitleAndShownText();
};

// The rows are written out, not taken from allHelpTopics(), so a new topic is checked here only
// once it has a row. "P B3 P W" reads as a paragraph, three bullets, a paragraph and a warning.
void TstHelpArticles::articlesHaveTheirBlocks_data()
{
    QTest::addColumn<HelpTopic>("topic");
    QTest::addColumn<QString>("shape");
    // The topic's raw value names the row, so a failure tells which article changed.
    const auto row = [](HelpTopic topic, const char *blocks) {
        QTest::newRow(qPrintable(rawValue(topic))) << topic << QString::fromLatin1(blocks);
    };
    row(HelpTopic::GettingStarted, "P H B3 H S5 N L");
    row(HelpTopic::CreatingToken, "P S8 W H P B4 N L");
    row(HelpTopic::AccountID, "P B3 P W");
    row(HelpTopic::S3Keys, "P S4 N P");
    row(HelpTopic::Jurisdictions, "P B3 P N");
    row(HelpTopic::Browsing, "P B6");
    row(HelpTopic::Transfers, "H B4 H B4 H P P");
    row(HelpTopic::Sharing, "P B2 W N");
    row(HelpTopic::Managing, "H B3 N H B3");
    row(HelpTopic::Shortcuts, "H K16 H K6");
    row(HelpTopic::Security, "B5 H P");
    row(HelpTopic::Troubleshooting, "H B3 H P H B3 H P H P H P");
}

void TstHelpArticles::articlesHaveTheirBlocks()
{
    QFETCH(HelpTopic, topic);
    QFETCH(QString, shape);
    // The leading :: is needed because the fetched variable shape hides the function of that name.
    QCOMPARE(::shape(helpBlocks(topic, keyText)), shape);
    // Built afresh, the same every time.
    QCOMPARE(helpBlocks(topic, keyText), helpBlocks(topic, keyText));
}

void TstHelpArticles::fixedTextsAreExact()
{
    const QList<HelpBlock> start = helpBlocks(HelpTopic::GettingStarted, keyText);
    // The indexes follow the shape "P H B3 H S5 N L": 1 is the first heading, 5 the note and 6 the
    // link.
    QCOMPARE(start.at(1).text, QStringLiteral("What you need"));
    QCOMPARE(start.at(5).text, QStringLiteral("Cairnbox never sees your Cloudflare password. The "
                                              "API token can be revoked from the dashboard at "
                                              "any time, which immediately cuts off Cairnbox's "
                                              "access."));
    QCOMPARE(start.at(6).text, QStringLiteral("Cloudflare R2 documentation"));
    // In "P S8 W H P B4 N L" block 2 is the warning; in the Sharing article's "P B2 W N" block 3
    // is the note.
    QCOMPARE(helpBlocks(HelpTopic::CreatingToken, keyText).at(2).text,
             QStringLiteral("Cloudflare shows the token value only once. If you lose it, simply "
                            "create a new token."));
    QCOMPARE(helpBlocks(HelpTopic::Sharing, keyText).at(3).text,
             QStringLiteral("Links are generated on your computer; nothing is uploaded to create "
                            "them."));
    // Headings and bodies alternate in this article, so the even indexes are headings, and 10 is
    // the last of the six.
    const QList<HelpBlock> trouble = helpBlocks(HelpTopic::Troubleshooting, keyText);
    QCOMPARE(trouble.at(0).text, QStringLiteral("\u201CCloudflare rejected this token\u201D"));
    QCOMPARE(trouble.at(2).text, QStringLiteral("\u201CCould not reach \u2026cloudflarestorage.com"
                                                "\u201D"));
    QCOMPARE(trouble.at(10).text, QStringLiteral("Still stuck?"));
}

// The menus' keys are checked against the menus themselves (tst_helpview).
void TstHelpArticles::shortcutsListTheListingsKeys()
{
    // The shape is "H K16 H K6": block 2 is the second heading and block 3 the six rows under it.
    const QList<HelpBlock> article = helpBlocks(HelpTopic::Shortcuts, keyText);
    QCOMPARE(article.at(2).text, QStringLiteral("In the file listing"));
    const QList<HelpBlock::Shortcut> expected{
        {QStringLiteral("Return, Enter"), QStringLiteral("Open Selection")},
        {QStringLiteral("Space"), QStringLiteral("Quick Look")},
        {QStringLiteral("F2"), QStringLiteral("Rename")},
        {QStringLiteral("Del"), QStringLiteral("Delete Selection")},
        {QStringLiteral("Menu, Shift+F10"), QStringLiteral("Show the Item's Menu")},
        {QStringLiteral("Esc"), QStringLiteral("Close Quick Look, or Clear the Filter")},
    };
    // The lists are compared as a whole, so the order of the rows counts as well as their texts.
    QCOMPARE(article.at(3).shortcuts, expected);
}

void TstHelpArticles::textsStateLinuxFacts()
{
    // The bracket holds the Command, Option, Shift and Delete signs of Mac keyboards. The pattern
    // is case-sensitive and not bound to whole words, so an article with a word like "Machine"
    // would fail too.
    const QRegularExpression macFacts(
        QStringLiteral("Mac|Finder|Keychain|Library/Application Support|System Settings|"
                       "[\u2318\u2325\u21E7\u232B]|third-party"));
    for (HelpTopic topic : allHelpTopics()) {
        for (const HelpBlock &block : helpBlocks(topic, keyText)) {
            for (const QString &text : allTexts(block))
                QVERIFY2(!macFacts.match(text).hasMatch(), qPrintable(text));
        }
    }
    // Block 0 is the list of five bullets, and all three texts must be in it. The backticks are
    // part of the article's markup and are matched along with the names.
    const QString security = helpBlocks(HelpTopic::Security, keyText).at(0).searchableText();
    QVERIFY(security.contains(QStringLiteral("`~/.local/share/Cairnbox/accounts.json`")));
    QVERIFY(security.contains(QStringLiteral("system keyring")));
    QVERIFY(security.contains(QStringLiteral("`app.cairnbox.Cairnbox`")));
}

void TstHelpArticles::onlyTheTwoLinkBlocksCarryAnAddress()
{
    // The addresses are collected in topic order, so the one from Getting Started must come before
    // the one from Creating an API Token. Blocks of all other kinds must leave the url empty.
    QList<QUrl> addresses;
    for (HelpTopic topic : allHelpTopics()) {
        for (const HelpBlock &block : helpBlocks(topic, keyText)) {
            if (block.kind == HelpBlock::Kind::Link)
                addresses.append(block.url);
            else
                QVERIFY(block.url.isEmpty());
        }
    }
    QCOMPARE(
        addresses,
        (QList<QUrl>{QUrl(QStringLiteral("https://developers.cloudflare.com/r2/")),
                     QUrl(QStringLiteral("https://developers.cloudflare.com/r2/api/tokens/"))}));
}

void TstHelpArticles::nextLeadsThroughEveryTopicToTheLast()
{
    // Follows the chain from the first topic until nextTopic() gives no value. The visited list
    // equals allHelpTopics() only if no topic is skipped or repeated and the last one has no
    // successor.
    QList<HelpTopic> visited{HelpTopic::GettingStarted};
    while (const std::optional<HelpTopic> next = HelpSearch::nextTopic(visited.last()))
        visited.append(*next);
    QCOMPARE(visited, allHelpTopics());
    QCOMPARE(HelpSearch::nextTopic(HelpTopic::Security), HelpTopic::Troubleshooting);
}

void TstHelpArticles::searchFindsByTitleAndShownText_data()
{
    using T = HelpTopic;
    // A row lists the topics expected for its query in topic order, since the test compares the
    // lists element by element.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<HelpTopic>>("found");
    // A query that is empty or holds only blanks filters nothing and gives all topics.
    QTest::newRow("empty") << QString() << allHelpTopics();
    QTest::newRow("only blanks") << QStringLiteral("  \t ") << allHelpTopics();
    // The search sees the shortcuts as keyText() spells them, which is why "Ctrl+U" finds two
    // articles and the Command sign further down finds none.
    QTest::newRow("shown shortcut")
        << QStringLiteral("Ctrl+U") << QList<T>{T::Transfers, T::Shortcuts};
    QTest::newRow("shortcut action")
        << QStringLiteral("Upload Files") << QList<T>{T::Transfers, T::Shortcuts};
    // Blanks around the query are dropped and case is ignored, so this finds the same topics as
    // "Upload Files".
    QTest::newRow("blanks around")
        << QStringLiteral(" \tupload files\t ") << QList<T>{T::Transfers, T::Shortcuts};
    QTest::newRow("macOS key") << QStringLiteral("\u2318U") << QList<T>{};
    QTest::newRow("body text only") << QStringLiteral("breadcrumbs") << QList<T>{T::Browsing};
    QTest::newRow("title") << QStringLiteral("sharing links") << QList<T>{T::Sharing};
    // A link is found by its title but not by its address, because only text the reader sees is
    // searched.
    QTest::newRow("link address") << QStringLiteral("developers.cloudflare") << QList<T>{};
    QTest::newRow("link title") << QStringLiteral("Authentication & API")
                                << QList<T>{T::CreatingToken};
    QTest::newRow("no match") << QStringLiteral("zebra crossing") << QList<T>{};
}

void TstHelpArticles::searchFindsByTitleAndShownText()
{
    QFETCH(QString, query);
    QFETCH(QList<HelpTopic>, found);
    QCOMPARE(HelpSearch::filteredTopics(query, keyText), found);
}

// The guiless main creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TstHelpArticles)
#include "tst_helparticles.moc"
