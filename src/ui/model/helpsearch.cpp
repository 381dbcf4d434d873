/*
 * Filters and steps through the one fixed list that allHelpTopics() returns. A search folds its
 * query once, then tests each topic in list order, so the results need no sorting.
 */
#include "ui/model/helpsearch.h"

#include "ui/model/caselessname.h"
#include "ui/model/nametrim.h"

namespace {

// `folded` is the query's CaselessName fold: the filter's comparison.
bool matches(HelpTopic topic, const QString &folded, const KeyText &keyText)
{
    if (CaselessName::contains(CaselessName::fold(title(topic)), folded))
        return true;
    // Building the article is the costly part, so it happens only after the title has failed to
    // match.
    const QList<HelpBlock> blocks = helpBlocks(topic, keyText);
    return std::any_of(blocks.cbegin(), blocks.cend(), [&folded](const HelpBlock &block) {
        return CaselessName::contains(CaselessName::fold(block.searchableText()), folded);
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
    const QString folded = CaselessName::fold(query);
    QList<HelpTopic> found;
    for (HelpTopic topic : all) {
        if (matches(topic, folded, keyText))
            found.append(topic);
    }
    return found;
}

std::optional<HelpTopic> nextTopic(HelpTopic topic)
{
    const QList<HelpTopic> all = allHelpTopics();
    const qsizetype at = all.indexOf(topic);
    // indexOf gives -1 for a topic outside the list; for the last of twelve, 11 + 1 >= 12 means no
    // next.
    if (at < 0 || at + 1 >= all.size())
        return std::nullopt;
    return all.at(at + 1);
}

} // namespace HelpSearch
