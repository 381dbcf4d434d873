#include "ui/model/helptopic.h"

#include <QTest>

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
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<HelpSection>("section");

    const auto row = [](int position, const char *raw, const char *title, const char *symbol,
                        HelpSection section) {
        QTest::newRow(raw) << position << QString::fromLatin1(raw) << QString::fromUtf8(title)
                           << QString::fromLatin1(symbol) << section;
    };
    row(0, "gettingStarted", "Getting Started", "star", HelpSection::Setup);
    row(1, "creatingToken", "Creating an API Token", "key", HelpSection::Setup);
    row(2, "accountID", "Finding Your Account ID", "number", HelpSection::Setup);
    row(3, "s3Keys", "Connecting with S3 Keys", "key.horizontal", HelpSection::Setup);
    row(4, "jurisdictions", "Jurisdictions (EU, FedRAMP)", "globe.europe.africa",
        HelpSection::Setup);
    row(5, "browsing", "Browsing Buckets", "folder", HelpSection::Using);
    row(6, "transfers", "Uploading & Downloading", "arrow.up.arrow.down", HelpSection::Using);
    row(7, "sharing", "Sharing Links", "link", HelpSection::Using);
    row(8, "managing", "Buckets, Folders & Files", "archivebox", HelpSection::Using);
    row(9, "shortcuts", "Keyboard Shortcuts", "keyboard", HelpSection::Reference);
    row(10, "security", "Security & Privacy", "lock.shield", HelpSection::Reference);
    row(11, "troubleshooting", "Troubleshooting", "wrench.and.screwdriver", HelpSection::Reference);
}

void TstHelpTopic::topicsInTheirFixedOrder()
{
    QFETCH(int, position);
    QFETCH(QString, raw);
    QCOMPARE(allHelpTopics().size(), 12);
    const HelpTopic topic = allHelpTopics().at(position);
    QCOMPARE(rawValue(topic), raw);
    QCOMPARE(helpTopicFromRawValue(raw), topic);
    QFETCH(QString, title);
    QFETCH(QString, symbol);
    QFETCH(HelpSection, section);
    QCOMPARE(::title(topic), title);
    QCOMPARE(::symbol(topic), symbol);
    QCOMPARE(::section(topic), section);
}

void TstHelpTopic::onlyExactRawValuesNameATopic()
{
    QCOMPARE(helpTopicFromRawValue(QStringLiteral("GettingStarted")), std::nullopt);
    QCOMPARE(helpTopicFromRawValue(QStringLiteral("Getting Started")), std::nullopt);
    QCOMPARE(helpTopicFromRawValue(QString()), std::nullopt);
}

void TstHelpTopic::sectionTitles()
{
    QStringList titles;
    for (const HelpSection section : allHelpSections())
        titles.append(rawValue(section));
    QCOMPARE(titles, (QStringList{QStringLiteral("Setting Up"), QStringLiteral("Using Cairnbox"),
                                  QStringLiteral("Reference")}));
}

QTEST_GUILESS_MAIN(TstHelpTopic)
#include "tst_helptopic.moc"
