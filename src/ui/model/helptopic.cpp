#include "ui/model/helptopic.h"

#include <array>

namespace {

struct TopicInfo
{
    HelpTopic topic;
    const char *rawValue;
    const char *title;
    const char *symbol;
    HelpSection section;
};

constexpr std::array<TopicInfo, 12> kTopics{{
    {HelpTopic::GettingStarted, "gettingStarted", "Getting Started", "star", HelpSection::Setup},
    {HelpTopic::CreatingToken, "creatingToken", "Creating an API Token", "key", HelpSection::Setup},
    {HelpTopic::AccountID, "accountID", "Finding Your Account ID", "number", HelpSection::Setup},
    {HelpTopic::S3Keys, "s3Keys", "Connecting with S3 Keys", "key.horizontal", HelpSection::Setup},
    {HelpTopic::Jurisdictions, "jurisdictions", "Jurisdictions (EU, FedRAMP)",
     "globe.europe.africa", HelpSection::Setup},
    {HelpTopic::Browsing, "browsing", "Browsing Buckets", "folder", HelpSection::Using},
    {HelpTopic::Transfers, "transfers", "Uploading & Downloading", "arrow.up.arrow.down",
     HelpSection::Using},
    {HelpTopic::Sharing, "sharing", "Sharing Links", "link", HelpSection::Using},
    {HelpTopic::Managing, "managing", "Buckets, Folders & Files", "archivebox", HelpSection::Using},
    {HelpTopic::Shortcuts, "shortcuts", "Keyboard Shortcuts", "keyboard", HelpSection::Reference},
    {HelpTopic::Security, "security", "Security & Privacy", "lock.shield", HelpSection::Reference},
    {HelpTopic::Troubleshooting, "troubleshooting", "Troubleshooting", "wrench.and.screwdriver",
     HelpSection::Reference},
}};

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

std::optional<HelpTopic> helpTopicFromRawValue(const QString &raw)
{
    for (const TopicInfo &entry : kTopics) {
        if (raw == QLatin1String(entry.rawValue))
            return entry.topic;
    }
    return std::nullopt;
}

QString title(HelpTopic topic)
{
    return QString::fromUtf8(info(topic).title);
}

QString symbol(HelpTopic topic)
{
    return QString::fromLatin1(info(topic).symbol);
}

HelpSection section(HelpTopic topic)
{
    return info(topic).section;
}
