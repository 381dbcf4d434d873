#include "ui/model/browserlevel.h"

#include "ui/model/caselessname.h"

#include <QCollator>

#include <QLocale>
#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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

// The collator of nameCollator() as ICU's own, for the sort keys a level stores: the same
// locale, strength (secondary: case ignored) and numeric mode as QCollator sets.
UCollator *sortKeyCollator()
{
    static UCollator *const collator = [] {
        const QString locale = nameCollator().locale().bcp47Name().replace(u'-', u'_');
        UErrorCode status = U_ZERO_ERROR;
        UCollator *made = ucol_open(locale.toLatin1().constData(), &status);
        if (U_FAILURE(status))
            qFatal("ICU has no collator for %s", qPrintable(locale));
        ucol_setAttribute(made, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(made, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(made, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(made, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return made;
    }();
    return collator;
}

// Appends the name's sort key, ended by a zero byte.
void appendSortKey(QByteArray &keys, const QString &name)
{
    const auto *text = reinterpret_cast<const UChar *>(name.constData());
    const qsizetype start = keys.size();
    // Most keys fit in this; a longer one is asked for again with its length.
    int32_t room = int32_t(name.size()) * 4 + 16;
    keys.resize(start + room);
    int32_t length = ucol_getSortKey(sortKeyCollator(), text, int32_t(name.size()),
                                     reinterpret_cast<uint8_t *>(keys.data() + start), room);
    if (length > room) {
        keys.resize(start + length);
        length = ucol_getSortKey(sortKeyCollator(), text, int32_t(name.size()),
                                 reinterpret_cast<uint8_t *>(keys.data() + start), length);
    }
    // The length counts the ending zero byte.
    keys.resize(start + qMax(length, 1));
    keys[keys.size() - 1] = '\0';
}

// Puts the sorted `page` into the sorted `order`, each behind the entries not after it: a binary
// search per page item and one move of what lies between, from the back. `beside`, when given,
// is moved along with `order` (its new places are left for the caller). Returns where the page's
// items went, last first.
template <typename Less>
std::vector<size_t> insertSorted(std::vector<int> &order, const std::vector<int> &page,
                                 const Less &less, std::vector<char> *beside = nullptr)
{
    std::vector<size_t> placed;
    placed.reserve(page.size());
    size_t end = order.size();
    order.resize(order.size() + page.size());
    if (beside)
        beside->resize(order.size());
    size_t write = order.size();
    for (size_t i = page.size(); i-- > 0;) {
        const size_t from =
            size_t(std::upper_bound(order.begin(), order.begin() + qsizetype(end), page[i], less) -
                   order.begin());
        std::move_backward(order.begin() + qsizetype(from), order.begin() + qsizetype(end),
                           order.begin() + qsizetype(write));
        if (beside)
            std::move_backward(beside->begin() + qsizetype(from), beside->begin() + qsizetype(end),
                               beside->begin() + qsizetype(write));
        write -= end - from;
        order[--write] = page[i];
        placed.push_back(write);
        end = from;
    }
    return placed;
}

// Sorts by the integer, equal integers keeping their order: a radix sort a byte at a time,
// skipping the bytes all entries share.
void sortStably(std::vector<std::pair<quint64, int>> &entries)
{
    std::vector<std::pair<quint64, int>> sorted(entries.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 257> starts{};
        for (const auto &entry : entries)
            ++starts[((entry.first >> shift) & 0xff) + 1];
        if (std::find(starts.begin() + 1, starts.end(), entries.size()) != starts.end())
            continue;
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (const auto &entry : entries)
            sorted[starts[(entry.first >> shift) & 0xff]++] = entry;
        entries.swap(sorted);
    }
}

} // namespace

BrowserItem BrowserRow::item() const
{
    return level->item(index);
}

QString BrowserRow::key() const
{
    return level->key(index).toString();
}

BrowserLevel::BrowserLevel() = default;

int BrowserLevel::compareNames(const QString &a, const QString &b)
{
    return nameCollator().compare(a, b);
}

void BrowserLevel::append(const QList<BrowserItem> &items)
{
    if (items.isEmpty())
        return;
    const int first = int(m_entries.size());
    std::vector<int> page(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BrowserItem &item = items[i];
        const QString name = item.name();
        Entry entry;
        entry.size = item.size;
        entry.modified = item.modified ? item.modified->toMSecsSinceEpoch() : kNoDate;
        entry.keyStart = quint32(m_keys.size());
        entry.etagStart = quint32(m_etags.size());
        entry.kind = kindOf(item, name);
        entry.isFolder = item.isFolder;
        m_entries.push_back(entry);
        m_folderCount += item.isFolder ? 1 : 0;
        m_keys += item.key;
        m_etags += item.etag.toUtf8();
        insertKey(first + int(i));
        m_foldedStarts.push_back(quint32(m_foldedNames.size()));
        m_foldedNames += CaselessName::fold(name);
        m_foldedNames += QChar(0);
        m_nameKeyStarts.push_back(quint32(m_nameKeys.size()));
        appendSortKey(m_nameKeys, name);
        page[size_t(i)] = first + int(i);
    }

    const auto byName = [this](int a, int b) {
        const int c = compareNameKeys(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(page.begin(), page.end(), byName);
    const auto sameName = [this](size_t place) {
        return place > 0 && compareNameKeys(m_nameOrder[place - 1], m_nameOrder[place]) == 0;
    };
    for (const size_t place : insertSorted(m_nameOrder, page, byName, &m_sameNameAsPrevious)) {
        m_sameNameAsPrevious[place] = sameName(place);
        if (place + 1 < m_nameOrder.size())
            m_sameNameAsPrevious[place + 1] = sameName(place + 1);
    }
    if (m_hasCachedOrder) {
        const BrowserSortOrder cached = m_cachedOrderKey;
        const auto byOrder = [this, cached](int a, int b) {
            return less(a, b, cached);
        };
        std::sort(page.begin(), page.end(), byOrder);
        insertSorted(m_cachedOrder, page, byOrder);
    }
}

QStringView BrowserLevel::key(int index) const
{
    const size_t next = size_t(index) + 1;
    const qsizetype end = next < m_entries.size() ? m_entries[next].keyStart : m_keys.size();
    const qsizetype start = m_entries[size_t(index)].keyStart;
    return QStringView(m_keys).mid(start, end - start);
}

BrowserItem BrowserLevel::item(int index) const
{
    const Entry &entry = m_entries[size_t(index)];
    const size_t next = size_t(index) + 1;
    const qsizetype etagEnd = next < m_entries.size() ? m_entries[next].etagStart : m_etags.size();
    BrowserItem item;
    item.key = key(index).toString();
    item.isFolder = entry.isFolder;
    item.size = entry.size;
    if (entry.modified != kNoDate)
        item.modified = QDateTime::fromMSecsSinceEpoch(entry.modified, Qt::UTC);
    item.etag = QString::fromUtf8(m_etags.constData() + entry.etagStart,
                                  etagEnd - qsizetype(entry.etagStart));
    return item;
}

int BrowserLevel::compareNameKeys(int a, int b) const
{
    const char *keys = m_nameKeys.constData();
    return std::strcmp(keys + m_nameKeyStarts[size_t(a)], keys + m_nameKeyStarts[size_t(b)]);
}

void BrowserLevel::insertKey(int index)
{
    if (m_keySlots.size() < 2 * size_t(index + 1)) {
        // Grown by doubling, then every earlier key placed again.
        size_t slots = qMax<size_t>(64, m_keySlots.size());
        while (slots < 2 * size_t(index + 1))
            slots *= 2;
        m_keySlots.assign(slots, -1);
        for (int placed = 0; placed < index; ++placed)
            placeKey(placed);
    }
    placeKey(index);
}

void BrowserLevel::placeKey(int index)
{
    const size_t mask = m_keySlots.size() - 1;
    const QStringView placed = key(index);
    for (size_t slot = qHash(placed) & mask;; slot = (slot + 1) & mask) {
        int &entry = m_keySlots[slot];
        // A key listed twice is found at its later place.
        if (entry < 0 || key(entry) == placed) {
            entry = index;
            return;
        }
    }
}

int BrowserLevel::indexOf(QStringView wanted) const
{
    if (m_keySlots.empty())
        return -1;
    const size_t mask = m_keySlots.size() - 1;
    for (size_t slot = qHash(wanted) & mask;; slot = (slot + 1) & mask) {
        const int entry = m_keySlots[slot];
        if (entry < 0 || key(entry) == wanted)
            return entry;
    }
}

quint16 BrowserLevel::kindOf(const BrowserItem &item, const QString &name)
{
    // Few distinct kinds: each extension is described once.
    const QString extension = item.isFolder ? QStringLiteral("/") : BrowserItem::extensionOf(name);
    const auto known = m_kindOfExtension.constFind(extension);
    if (known != m_kindOfExtension.constEnd())
        return *known;
    const QString description = item.kindDescription();
    qsizetype id = m_kindNames.indexOf(description);
    if (id < 0) {
        id = m_kindNames.size();
        m_kindNames.append(description);
        m_kindRanks.clear();
    }
    m_kindOfExtension.insert(extension, quint16(id));
    return quint16(id);
}

const std::vector<int> &BrowserLevel::kindRanks() const
{
    if (m_kindRanks.size() == size_t(m_kindNames.size()))
        return m_kindRanks;
    std::vector<int> byName(size_t(m_kindNames.size()));
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = int(i);
    std::sort(byName.begin(), byName.end(),
              [this](int a, int b) { return compareNames(m_kindNames[a], m_kindNames[b]) < 0; });
    m_kindRanks.assign(byName.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < byName.size(); ++i) {
        if (i > 0 && compareNames(m_kindNames[byName[i - 1]], m_kindNames[byName[i]]) != 0)
            ++rank;
        m_kindRanks[size_t(byName[i])] = rank;
    }
    return m_kindRanks;
}

int BrowserLevel::compareColumn(int a, int b, BrowserColumn column) const
{
    const auto compare = [](auto x, auto y) {
        return x < y ? -1 : (y < x ? 1 : 0);
    };
    switch (column) {
    case BrowserColumn::Name:
        return compareNameKeys(a, b);
    case BrowserColumn::Size:
        return compare(m_entries[size_t(a)].size, m_entries[size_t(b)].size);
    case BrowserColumn::Modified:
        return compare(m_entries[size_t(a)].modified, m_entries[size_t(b)].modified);
    case BrowserColumn::Kind: {
        const std::vector<int> &ranks = kindRanks();
        return compare(ranks[m_entries[size_t(a)].kind], ranks[m_entries[size_t(b)].kind]);
    }
    }
    return 0;
}

bool BrowserLevel::less(int a, int b, const BrowserSortOrder &order) const
{
    const bool folderA = isFolder(a);
    if (folderA != isFolder(b))
        return folderA;
    int c = compareColumn(a, b, order.column);
    if (order.direction == Qt::DescendingOrder)
        c = -c;
    return c != 0 ? c < 0 : a < b;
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
    result.reserve(m_entries.size());
    if (order.column == BrowserColumn::Name) {
        // From the name order kept at append: ascending as it is, descending as its groups of
        // equal names in reverse, each group in listing order.
        if (!descending) {
            result = m_nameOrder;
        } else {
            size_t end = m_nameOrder.size();
            while (end > 0) {
                size_t begin = end - 1;
                while (begin > 0 && m_sameNameAsPrevious[begin])
                    --begin;
                result.insert(result.end(), m_nameOrder.begin() + qsizetype(begin),
                              m_nameOrder.begin() + qsizetype(end));
                end = begin;
            }
        }
        std::stable_partition(result.begin(), result.end(),
                              [this](int index) { return isFolder(index); });
        return result;
    }

    // One unsigned integer per item, in listing order, sorted stably: files above folders, then the
    // column's value (negated for a descending order) shifted into the positive range. Sizes,
    // dates in milliseconds and kind ranks all lie well inside +/- 2^60.
    constexpr qint64 kLimit = qint64(1) << 60;
    const std::vector<int> *ranks = order.column == BrowserColumn::Kind ? &kindRanks() : nullptr;
    std::vector<std::pair<quint64, int>> entries(m_entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &item = m_entries[i];
        qint64 value = 0;
        if (order.column == BrowserColumn::Size)
            value = item.size;
        else if (order.column == BrowserColumn::Modified)
            value = item.modified;
        else
            value = (*ranks)[item.kind];
        value = std::clamp(value, -kLimit, kLimit);
        if (descending)
            value = -value;
        entries[i] = {(quint64(!item.isFolder) << 62) | quint64(value + kLimit), int(i)};
    }
    sortStably(entries);
    for (const auto &entry : entries)
        result.push_back(entry.second);
    return result;
}

const std::vector<bool> &BrowserLevel::matches(const QString &foldedNeedle) const
{
    if (foldedNeedle != m_matchedNeedle) {
        m_matchedNeedle = foldedNeedle;
        m_matches.clear();
    }
    size_t item = m_matches.size();
    m_matches.resize(m_foldedStarts.size(), false);
    if (item == m_matches.size() || foldedNeedle.contains(QChar(0)))
        return m_matches;
    // Names end in U+0000, which the needle lacks: every hit lies inside one name.
    const QStringView names(m_foldedNames);
    qsizetype from = m_foldedStarts[item];
    while (true) {
        const qsizetype at = names.indexOf(foldedNeedle, from);
        if (at < 0)
            break;
        while (item + 1 < m_foldedStarts.size() && m_foldedStarts[item + 1] <= quint64(at))
            ++item;
        m_matches[item] = true;
        if (item + 1 == m_foldedStarts.size())
            break;
        from = m_foldedStarts[++item];
    }
    return m_matches;
}
