#include "ui/model/browserlevel.h"

#include "ui/model/caselessname.h"
#include "ui/model/namecollation.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Puts the sorted `page` into the sorted `order`, each behind the entries not after it: a binary
// search per page item (none for one going last) and one move of what lies between, from the back.
// `beside`, when given, is moved along with `order` (its new places are left for the caller).
// Returns where the page's items went, last first.
template <typename Less>
std::vector<size_t> insertSorted(std::vector<int> &order, const std::vector<int> &page,
                                 const Less &less, std::vector<char> *beside = nullptr)
{
    // Both inputs must already be sorted by `less`. Example: order 10 30 and page 20 40 grow to
    // four places; 40 goes to place 3, 30 moves to place 2, 20 goes to place 1, and 3, 1 is
    // returned.
    std::vector<size_t> placed;
    placed.reserve(page.size());
    size_t end = order.size();
    order.resize(order.size() + page.size());
    if (beside)
        beside->resize(order.size());
    size_t write = order.size();
    for (size_t i = page.size(); i-- > 0;) {
        // Pages mostly arrive in order, so most items go behind everything placed: one comparison
        // instead of a search.
        const bool last = end == 0 || !less(page[i], order[end - 1]);
        // Only the entries before `end` are searched: the page is sorted, so this item cannot
        // belong behind one already placed.
        const size_t from =
            last ? end
                 : size_t(std::upper_bound(order.begin(), order.begin() + qsizetype(end), page[i],
                                           less) -
                          order.begin());
        // The source and target ranges can overlap with the target further back, so the move has
        // to run from the back.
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
    // Runs from the lowest byte to the highest. Each pass keeps the order of equal bytes, so the
    // order made by the lower bytes survives within them.
    std::vector<std::pair<quint64, int>> sorted(entries.size());
    for (int shift = 0; shift < 64; shift += 8) {
        // Counts are stored one place up, so that the running sum turns them into start places.
        // Bytes 2, 0, 2 give byte 0 the start 0 and byte 2 the start 1.
        std::array<size_t, 257> starts{};
        for (const auto &entry : entries)
            ++starts[((entry.first >> shift) & 0xff) + 1];
        // One counter holding all entries means a shared byte, and the pass would change nothing.
        // Without entries every pass ends here.
        if (std::find(starts.begin() + 1, starts.end(), entries.size()) != starts.end())
            continue;
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (const auto &entry : entries)
            sorted[starts[(entry.first >> shift) & 0xff]++] = entry;
        // The result of a pass becomes the input of the next, so the sorted list ends up in
        // `entries` however many passes were skipped.
        entries.swap(sorted);
    }
}

} // namespace

// Reads through the row's level pointer, so a row may be used only while its level exists.
BrowserItem BrowserRow::item() const
{
    return level->item(index);
}

QString BrowserRow::key() const
{
    return level->key(index).toString();
}

BrowserLevel::BrowserLevel() = default;

void BrowserLevel::append(const ListedPage &listed)
{
    const QList<BrowserItem> &items = listed.items;
    std::vector<int> page;
    page.reserve(size_t(items.size()));
    // The page's text of item i: its folded name or its collation key, each with its end mark.
    const auto piece = [](const auto &text, const std::vector<quint32> &starts, size_t i) {
        const qsizetype end = i + 1 < starts.size() ? qsizetype(starts[i + 1]) : text.size();
        return text.sliced(starts[i], end - qsizetype(starts[i]));
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BrowserItem &item = items[i];
        const quint32 hash = listed.keyHashes[size_t(i)];
        // Each key is filed once, at its first entry: a server that lists a key again, on a later
        // page or within one, adds no second row.
        if (find(item.key, hash) >= 0)
            continue;
        const int index = int(m_entries.size());
        Entry entry;
        entry.size = item.size;
        entry.modified = item.modified ? item.modified->toMSecsSinceEpoch() : kNoDate;
        entry.keyStart = quint32(m_keys.size());
        entry.etagStart = quint32(m_etags.size());
        entry.kind = kindOf(item, listed.extensions[i]);
        entry.isFolder = item.isFolder;
        m_entries.push_back(entry);
        m_folderCount += item.isFolder ? 1 : 0;
        m_keys += item.key;
        m_etags += item.etag.toUtf8();
        m_keyHashes.push_back(hash);
        insertKey(index);
        m_foldedStarts.push_back(quint32(m_foldedNames.size()));
        m_foldedNames.append(
            piece(QStringView(listed.foldedNames), listed.foldedStarts, size_t(i)));
        m_nameKeyStarts.push_back(quint32(m_nameKeys.size()));
        m_nameKeys.append(piece(QByteArrayView(listed.nameKeys), listed.nameKeyStarts, size_t(i)));
        page.push_back(index);
    }
    if (page.empty())
        return;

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

// The view points into m_keys, so it must not be kept across an append(), which may move that
// text.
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

// strcmp stops at the zero byte that ends each key and compares bytes as unsigned, as sort keys
// require.
int BrowserLevel::compareNameKeys(int a, int b) const
{
    const char *keys = m_nameKeys.constData();
    return std::strcmp(keys + m_nameKeyStarts[size_t(a)], keys + m_nameKeyStarts[size_t(b)]);
}

void BrowserLevel::insertKey(int index)
{
    // Keeps the table at most half full: item 33 needs 66 slots, so 64 become 128. Doubling from
    // 64 keeps the size a power of two, which the masks in placeKey() and indexOf() depend on.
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
    const quint32 hash = m_keyHashes[size_t(index)];
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        int &entry = m_keySlots[slot];
        // A key is filed once (append), so a slot that holds one is another key's.
        if (entry < 0) {
            entry = index;
            return;
        }
    }
}

int BrowserLevel::indexOf(QStringView wanted) const
{
    return find(wanted, keyHash(wanted));
}

int BrowserLevel::find(QStringView wanted, quint32 hash) const
{
    if (m_keySlots.empty())
        return -1;
    const size_t mask = m_keySlots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int entry = m_keySlots[slot];
        if (entry < 0 || (m_keyHashes[size_t(entry)] == hash && key(entry) == wanted))
            return entry;
    }
}

quint16 BrowserLevel::kindOf(const BrowserItem &item, const QString &extension)
{
    // Few distinct kinds: each extension is described once.
    const auto known = m_kindOfExtension.constFind(extension);
    if (known != m_kindOfExtension.constEnd())
        return *known;
    const QString description = item.kindDescription();
    // Extensions with the same description share one id, so they sort as one kind.
    qsizetype id = m_kindNames.indexOf(description);
    if (id < 0) {
        id = m_kindNames.size();
        m_kindNames.append(description);
        // A new name can shift the ranks of the others; emptying the list makes kindRanks() work
        // them out again.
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
    std::sort(byName.begin(), byName.end(), [this](int a, int b) {
        return NameCollation::compare(m_kindNames[a], m_kindNames[b]) < 0;
    });
    // Names the collator finds equal share a rank, so their items tie and stay in listing order.
    // For PNG Image, Folder, Document the ranks are 2, 1, 0.
    m_kindRanks.assign(byName.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < byName.size(); ++i) {
        if (i > 0 &&
            NameCollation::compare(m_kindNames[byName[i - 1]], m_kindNames[byName[i]]) != 0)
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
    // Decided before the direction is applied, so folders stay on top in a descending order too.
    const bool folderA = isFolder(a);
    if (folderA != isFolder(b))
        return folderA;
    int c = compareColumn(a, b, order.column);
    // Only the column's result is turned round; the tie-break by index below is not. sorted() must
    // give this same order, because append() merges into its result with this comparison.
    if (order.direction == Qt::DescendingOrder)
        c = -c;
    return c != 0 ? c < 0 : a < b;
}

// The returned reference is to the one cached vector: a call with another order overwrites it, and
// append() extends it.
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
            // With items 0 and 2 named a and item 1 named b, the name order is 0 2 1. The walk
            // from the end copies 1, then the group 0 2, giving 1 0 2.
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
        // Clamping also brings kNoDate into range, since negating the smallest qint64 would
        // overflow. Undated items thus come first ascending and last descending.
        value = std::clamp(value, -kLimit, kLimit);
        if (descending)
            value = -value;
        // The shifted value lies between 0 and 2^61, so it never reaches bit 62, which separates
        // files from folders. Size 5 becomes 2^60 + 5 ascending and 2^60 - 5 descending.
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
        // Only whole letters: a mark after the hit makes its last letter another one.
        if (CaselessName::continuesLetter(names, at + foldedNeedle.size())) {
            from = at + 1;
            continue;
        }
        while (item + 1 < m_foldedStarts.size() && m_foldedStarts[item + 1] <= quint64(at))
            ++item;
        m_matches[item] = true;
        if (item + 1 == m_foldedStarts.size())
            break;
        from = m_foldedStarts[++item];
    }
    return m_matches;
}
