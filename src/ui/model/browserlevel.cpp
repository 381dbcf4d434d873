#include "ui/model/browserlevel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// Numeric, case-blind collation in the user's locale. ICU ignores numeric mode under the C and
// POSIX locales ("file10" before "file2"), so those collate as English.
const QCollator &nameCollator()
{
    static const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

// Keeps the partition stable, so folders first and files after, each in the order they had.
void foldersFirst(std::vector<int> &indexes, const QList<BrowserItem> &items)
{
    std::stable_partition(indexes.begin(), indexes.end(),
                          [&items](int index) { return items[index].isFolder; });
}

} // namespace

BrowserLevel::BrowserLevel() = default;

int BrowserLevel::compareNames(const QString &a, const QString &b)
{
    return nameCollator().compare(a, b);
}

void BrowserLevel::append(const QList<BrowserItem> &items)
{
    if (items.isEmpty())
        return;
    const int first = int(m_items.size());
    m_items.append(items);
    m_names.reserve(m_items.size());
    m_foldedNames.reserve(m_items.size());
    m_nameKeys.reserve(m_items.size());
    const QCollator &collator = nameCollator();
    for (const BrowserItem &item : items) {
        m_names.push_back(item.name());
        m_foldedNames.push_back(m_names.back().toCaseFolded());
        m_nameKeys.push_back(collator.sortKey(m_names.back()));
    }

    // Sort the new page, then merge it behind equal names of the earlier ones: stable overall.
    std::vector<int> page(size_t(items.size()));
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = first + int(i);
    const auto less = [this](int a, int b) {
        return m_nameKeys[size_t(a)].compare(m_nameKeys[size_t(b)]) < 0;
    };
    std::stable_sort(page.begin(), page.end(), less);
    std::vector<int> merged;
    merged.reserve(m_nameOrder.size() + page.size());
    std::merge(m_nameOrder.begin(), m_nameOrder.end(), page.begin(), page.end(),
               std::back_inserter(merged), less);
    m_nameOrder = std::move(merged);

    m_nameRank.assign(m_items.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < m_nameOrder.size(); ++i) {
        if (i > 0 && less(m_nameOrder[i - 1], m_nameOrder[i]))
            ++rank;
        m_nameRank[size_t(m_nameOrder[i])] = rank;
    }
    m_hasCachedOrder = false;
    for (std::vector<qint64> &keys : m_columnKeys)
        keys.clear();
}

const std::vector<int> &BrowserLevel::order(const BrowserSortOrder &order) const
{
    if (!m_hasCachedOrder || !(m_cachedOrderKey == order)) {
        m_cachedOrder = sorted(order);
        m_cachedOrderKey = order;
        m_hasCachedOrder = true;
    }
    return m_cachedOrder;
}

std::vector<int> BrowserLevel::sorted(const BrowserSortOrder &order) const
{
    const bool descending = order.direction == Qt::DescendingOrder;
    std::vector<int> result;
    if (order.column == BrowserColumn::Name) {
        if (!descending) {
            result = m_nameOrder;
        } else {
            // The groups of equal names in reverse, each group kept in listing order.
            result.reserve(m_nameOrder.size());
            size_t end = m_nameOrder.size();
            while (end > 0) {
                size_t begin = end - 1;
                while (begin > 0 && m_nameRank[size_t(m_nameOrder[begin - 1])] ==
                                        m_nameRank[size_t(m_nameOrder[end - 1])])
                    --begin;
                result.insert(result.end(), m_nameOrder.begin() + qsizetype(begin),
                              m_nameOrder.begin() + qsizetype(end));
                end = begin;
            }
        }
        foldersFirst(result, m_items);
        return result;
    }

    const std::vector<qint64> &keys = columnKeys(order.column);
    result.resize(m_items.size());
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = int(i);
    if (descending)
        std::stable_sort(result.begin(), result.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    else
        std::stable_sort(result.begin(), result.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    foldersFirst(result, m_items);
    return result;
}

const std::vector<qint64> &BrowserLevel::columnKeys(BrowserColumn column) const
{
    std::vector<qint64> &keys = m_columnKeys[int(column)];
    if (keys.size() == size_t(m_items.size()))
        return keys;
    keys.resize(m_items.size());
    if (column == BrowserColumn::Name) {
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = m_nameRank[i];
    } else if (column == BrowserColumn::Size) {
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = m_items[qsizetype(i)].size;
    } else if (column == BrowserColumn::Modified) {
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = m_items[qsizetype(i)].sortableModified().toMSecsSinceEpoch();
    } else {
        // Few distinct kinds: describe each extension once, rank the kinds, then give each item
        // its kind's rank.
        QHash<QString, QString> kindOfExtension;
        std::vector<QString> kinds(m_items.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            const BrowserItem &item = m_items[qsizetype(i)];
            if (item.isFolder) {
                kinds[i] = QStringLiteral("Folder");
                continue;
            }
            const QString extension = BrowserItem::extensionOf(m_names[i]);
            auto found = kindOfExtension.find(extension);
            if (found == kindOfExtension.end())
                found = kindOfExtension.insert(extension, item.kindDescription());
            kinds[i] = *found;
        }
        QStringList distinct = kindOfExtension.values();
        distinct.append(QStringLiteral("Folder"));
        std::sort(distinct.begin(), distinct.end(),
                  [](const QString &a, const QString &b) { return compareNames(a, b) < 0; });
        QHash<QString, qint64> rank;
        qint64 next = 0;
        for (qsizetype i = 0; i < distinct.size(); ++i) {
            if (i > 0 && compareNames(distinct[i - 1], distinct[i]) != 0)
                ++next;
            rank.insert(distinct[i], next);
        }
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = rank.value(kinds[i]);
    }
    return keys;
}
