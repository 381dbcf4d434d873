/*
 * Pins the list of help topics: their order, raw values, titles, symbols and sections. The table
 * gives each topic's position and properties, and one test checks them in both directions, from
 * topic to raw value and back. Lookups by inexact text must give no topic.
 */
#include "ui/model/helptopic.h"

#include <QTest>

// Needed for HelpSection to serve as a column type in the test table.
Q_DECLARE_METATYPE(HelpSection)

class TstHelpTopic : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void topicsInTheirFixedOrder_data();
    void topicsInTheirFixedOrder();
    void onlyExactRawValuesNameATopic();
    void sectionTitles();
};

void TstHelpTopic::topicsInTheirFixedOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Symbol>("symbol");
    QTest::addColumn<HelpSection>("section");

    // The raw value doubles as the row's name. Titles are read as UTF-8, so they may hold
    // characters outside Latin-1.
    const auto row = [](int position, const char *raw, const char *title, Symbol symbol,
                        HelpSection section) {
        QTest::newRow(raw) << position << QString::fromLatin1(raw) << QString::fromUtf8(title)
                           << symbol << section;
    };
    row(0, "gettingStarted", "Getting Started", Symbol::Star, HelpSection::Setup);
    row(1, "creatingToken", "Creating an API Token", Symbol::Key, HelpSection::Setup);
    row(2, "accountID", "Finding Your Account ID", Symbol::Number, HelpSection::Setup);
    row(3, "s3Keys", "Connecting with S3 Keys", Symbol::KeyHorizontal, HelpSection::Setup);
    row(4, "jurisdictions", "Jurisdictions (EU, FedRAMP)", Symbol::Globe, HelpSection::Setup);
    row(5, "browsing", "Browsing Buckets", Symbol::Folder, HelpSection::Using);
    row(6, "transfers", "Uploading & Downloading", Symbol::ArrowUpArrowDown, HelpSection::Using);
    row(7, "sharing", "Sharing Links", Symbol::Link, HelpSection::Using);
    row(8, "managing", "Buckets, Folders & Files", Symbol::ArchiveBox, HelpSection::Using);
    row(9, "shortcuts", "Keyboard Shortcuts", Symbol::Command, HelpSection::Reference);
    row(10, "security", "Security & Privacy", Symbol::LockShield, HelpSection::Reference);
    row(11, "troubleshooting", "Troubleshooting", Symbol::WrenchAndScrewdriver,
        HelpSection::Reference);
}

void TstHelpTopic::topicsInTheirFixedOrder()
{
    QFETCH(int, position);
    QFETCH(QString, raw);
    // Checked before at(), which needs an index inside the list. With rows for positions 0 to 11,
    // a size of 12 also means that no topic is left out of the table.
    QCOMPARE(allHelpTopics().size(), 12);
    const HelpTopic topic = allHelpTopics().at(position);
    QCOMPARE(rawValue(topic), raw);
    QCOMPARE(helpTopicFromRawValue(raw), topic);
    QFETCH(QString, title);
    QFETCH(Symbol, symbol);
    QFETCH(HelpSection, section);
    // The fetched variables title, symbol and section hide the functions of the same names, hence
    // the leading ::.
    QCOMPARE(::title(topic), title);
    QCOMPARE(::symbol(topic), symbol);
    QCOMPARE(::section(topic), section);
}

void TstHelpTopic::onlyExactRawValuesNameATopic()
{
    // The comparison is case-sensitive, and a title is not accepted in place of the raw value.
    QCOMPARE(helpTopicFromRawValue(QStringLiteral("GettingStarted")), std::nullopt);
    QCOMPARE(helpTopicFromRawValue(QStringLiteral("Getting Started")), std::nullopt);
    QCOMPARE(helpTopicFromRawValue(QString()), std::nullopt);
}

void TstHelpTopic::sectionTitles()
{
    QStringList titles;
    // rawValue() of a section is its displayed heading, unlike that of a topic, which is an
    // identifier.
    for (const HelpSection section : allHelpSections())
        titles.append(rawValue(section));
    QCOMPARE(titles, (QStringList{QStringLiteral("Setting Up"), QStringLiteral("Using Cairnbox"),
                                  QStringLiteral("Reference")}));
}

QTEST_GUILESS_MAIN(TstHelpTopic)
#include "tst_helptopic.moc"
