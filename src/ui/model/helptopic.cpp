/*
 * Holds the fixed facts about each help topic in one constant table and answers the lookups on
 * topics and sections from it. Lookups by topic index the table directly, while the lookup by raw
 * value scans it. The table's order is also the order of allHelpTopics().
 */
#include "ui/model/helptopic.h"

#include <array>

namespace {

struct TopicInfo
{
    HelpTopic topic;
    const char *rawValue;
    const char *title;
    Symbol symbol;
    HelpSection section;
};

// Rows must stand in the order of the HelpTopic enumerators, because info() uses the enum value as
// the index: S3Keys has value 3 and must be the fourth row. A new topic needs its row at the
// matching place and a larger array size.
constexpr std::array<TopicInfo, 12> kTopics{{
    {HelpTopic::GettingStarted, "gettingStarted", "Getting Started", Symbol::Star,
     HelpSection::Setup},
    {HelpTopic::CreatingToken, "creatingToken", "Creating an API Token", Symbol::Key,
     HelpSection::Setup},
    {HelpTopic::AccountID, "accountID", "Finding Your Account ID", Symbol::Number,
     HelpSection::Setup},
    {HelpTopic::S3Keys, "s3Keys", "Connecting with S3 Keys", Symbol::KeyHorizontal,
     HelpSection::Setup},
    {HelpTopic::Jurisdictions, "jurisdictions", "Jurisdictions (EU, FedRAMP)", Symbol::Globe,
     HelpSection::Setup},
    {HelpTopic::Browsing, "browsing", "Browsing Buckets", Symbol::Folder, HelpSection::Using},
    {HelpTopic::Transfers, "transfers", "Uploading & Downloading", Symbol::ArrowUpArrowDown,
     HelpSection::Using},
    {HelpTopic::Sharing, "sharing", "Sharing Links", Symbol::Link, HelpSection::Using},
    {HelpTopic::Managing, "managing", "Buckets, Folders & Files", Symbol::ArchiveBox,
     HelpSection::Using},
    {HelpTopic::Shortcuts, "shortcuts", "Keyboard Shortcuts", Symbol::Command,
     HelpSection::Reference},
    {HelpTopic::Security, "security", "Security & Privacy", Symbol::LockShield,
     HelpSection::Reference},
    {HelpTopic::Troubleshooting, "troubleshooting", "Troubleshooting", Symbol::WrenchAndScrewdriver,
     HelpSection::Reference},
}};

// There is no range check, so topic must be one of the declared enumerators.
const TopicInfo &info(HelpTopic topic)
{
    return kTopics[static_cast<size_t>(topic)];
}

} // namespace

QList<HelpSection> allHelpSections()
{
    return {HelpSection::Setup, HelpSection::Using, HelpSection::Reference};
}

QString rawValue(HelpSection section)
{
    switch (section) {
    case HelpSection::Setup:
        return QStringLiteral("Setting Up");
    case HelpSection::Using:
        return QStringLiteral("Using Cairnbox");
    case HelpSection::Reference:
        return QStringLiteral("Reference");
    }
    return {};
}

QList<HelpTopic> allHelpTopics()
{
    QList<HelpTopic> topics;
    for (const TopicInfo &entry : kTopics)
        topics.append(entry.topic);
    return topics;
}

QString rawValue(HelpTopic topic)
{
    return QString::fromLatin1(info(topic).rawValue);
}

// Inverse of rawValue(HelpTopic). "s3Keys" gives S3Keys, while "S3Keys" or an empty string gives
// nothing.
std::optional<HelpTopic> helpTopicFromRawValue(const QString &raw)
{
    for (const TopicInfo &entry : kTopics) {
        if (raw == QLatin1String(entry.rawValue))
            return entry.topic;
    }
    return std::nullopt;
}

// Decoded as UTF-8, so titles may hold characters outside ASCII, unlike raw values, which are read
// as Latin-1.
QString title(HelpTopic topic)
{
    return QString::fromUtf8(info(topic).title);
}

Symbol symbol(HelpTopic topic)
{
    return info(topic).symbol;
}

HelpSection section(HelpTopic topic)
{
    return info(topic).section;
}
