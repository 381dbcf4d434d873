#pragma once

#include "ui/model/symbol.h"

#include <QList>
#include <QString>

#include <optional>

// The three groups of the help window's list. Raw value = the section title shown.
enum class HelpSection { Setup, Using, Reference };

// The twelve built-in help articles, in their fixed order (the help list, search results and
// "Next:"). Raw value = the case name ("gettingStarted"), which is also the identity.
// Plain value, any thread.
enum class HelpTopic {
    GettingStarted,
    CreatingToken,
    AccountID,
    S3Keys,
    Jurisdictions,
    Browsing,
    Transfers,
    Sharing,
    Managing,
    Shortcuts,
    Security,
    Troubleshooting,
};

QList<HelpSection> allHelpSections();
QString rawValue(HelpSection section);

QList<HelpTopic> allHelpTopics();
QString rawValue(HelpTopic topic);
// Exactly one of the twelve raw values (case-sensitive), else absent.
std::optional<HelpTopic> helpTopicFromRawValue(const QString &raw);
QString title(HelpTopic topic);
// The symbol of the topic's icon.
Symbol symbol(HelpTopic topic);
HelpSection section(HelpTopic topic);
