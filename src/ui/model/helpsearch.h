#pragma once

#include "ui/model/helparticles.h"
#include "ui/model/helptopic.h"

#include <QList>
#include <QString>

#include <optional>

// The help window's list rules: which topics a search shows and which topic "Next:" leads to.
// Any thread.
namespace HelpSearch {

// The topics, in their fixed order, whose title or any block's searchable text contains the
// query (trimmed of spaces and tabs), compared as the browser's filter compares names
// (CaselessName); every topic for an empty query. Shortcuts are searched as `keyText` spells
// them.
QList<HelpTopic> filteredTopics(const QString &search, const KeyText &keyText);
// The topic after `topic` in the fixed order; none after the last.
std::optional<HelpTopic> nextTopic(HelpTopic topic);

} // namespace HelpSearch
