/*
 * Filters the help topics by a search string and finds the topic that follows a given one. Both
 * work on the list from allHelpTopics(), so results keep its order.
 */
#include "ui/model/helpsearch.h"

#include "ui/model/nametrim.h"

namespace {

// Tries the title first, because a hit there saves building the article.
bool matches(HelpTopic topic, const QString &query, const KeyText &keyText)
{
    if (title(topic).contains(query, Qt::CaseInsensitive))
        return true;
    const QList<HelpBlock> blocks = helpBlocks(topic, keyText);
    return std::any_of(blocks.cbegin(), blocks.cend(), [&query](const HelpBlock &block) {
        return block.searchableText().contains(query, Qt::CaseInsensitive);
    });
}

} // namespace

namespace HelpSearch {

QList<HelpTopic> filteredTopics(const QString &search, const KeyText &keyText)
{
    const QString query = trimSpacesAndTabs(search);
    const QList<HelpTopic> all = allHelpTopics();
    if (query.isEmpty())
        return all;
    QList<HelpTopic> found;
    for (HelpTopic topic : all) {
        if (matches(topic, query, keyText))
            found.append(topic);
    }
    return found;
}

std::optional<HelpTopic> nextTopic(HelpTopic topic)
{
    const QList<HelpTopic> all = allHelpTopics();
    const qsizetype at = all.indexOf(topic);
    // Covers a topic not in the list (-1) and the last one: index 11 of 12 gives 12, which is no
    // longer valid.
    if (at < 0 || at + 1 >= all.size())
        return std::nullopt;
    return all.at(at + 1);
}

} // namespace HelpSearch
