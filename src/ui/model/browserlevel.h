#pragma once

#include "ui/model/browseritem.h"
#include "ui/model/browserrow.h"
#include "ui/model/listedpage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <limits>
#include <vector>

// One listed level of the browser (the shown folder or an expanded folder's children), stored
// compactly: per item its size, date, kind and flags in one record, its key, ETag, folded name
// and name's collation key each laid end to end with the others' in one string. What sorting and
// filtering need is computed once per item, with the page (ListedPage). A page costs O(page log n):
// its items are sorted among themselves and inserted into the name order and into the last order
// asked for, which thus stay current without a new sort. GUI thread.
class BrowserLevel
{
public:
    BrowserLevel();

    // Files the page's items behind the others; an item whose key is filed already is left out.
    void append(const ListedPage &page);
    qsizetype size() const { return qsizetype(m_entries.size()); }
    qsizetype folderCount() const { return m_folderCount; }
    // The item at `index`, made from what is stored.
    BrowserItem item(int index) const;
    QStringView key(int index) const;
    bool isFolder(int index) const { return m_entries[size_t(index)].isFolder; }
    // The item's index, or -1.
    int indexOf(QStringView key) const;

    // Indexes of the items: folders first, each group in the order's column and direction; items
    // equal in the column keep their listing order.
    const std::vector<int> &order(const BrowserSortOrder &order) const;
    // One bit per item, in storage order: whether its folded name (CaselessName) contains the
    // folded `needle`. Kept for the last needle and extended as pages arrive.
    const std::vector<bool> &matches(const QString &foldedNeedle) const;

private:
    // Strictly ordered: folders first, then the column in the direction, then listing order.
    bool less(int a, int b, const BrowserSortOrder &order) const;
    int compareColumn(int a, int b, BrowserColumn column) const;
    std::vector<int> sorted(const BrowserSortOrder &order) const;
    quint16 kindOf(const BrowserItem &item, const QString &extension);
    // The index of the key with this keyHash(), or -1.
    int find(QStringView key, quint32 hash) const;
    void insertKey(int index);
    void placeKey(int index);
    int compareNameKeys(int a, int b) const;
    const std::vector<int> &kindRanks() const;

    struct Entry
    {
        qint64 size = 0;
        qint64 modified = 0; // milliseconds since the epoch; kNoDate for none
        quint32 keyStart = 0;
        quint32 etagStart = 0;
        quint16 kind = 0;
        bool isFolder = false;
    };
    static constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

    std::vector<Entry> m_entries;
    qsizetype m_folderCount = 0;
    // The keys (UTF-16) and ETags (UTF-8), each entry's running to the next one's start.
    QString m_keys;
    QByteArray m_etags;
    // The items' indexes by key: an open-addressed table of indexes (-1: free), at most half full,
    // and each item's key hash, compared before its key.
    std::vector<int> m_keySlots;
    std::vector<quint32> m_keyHashes;
    // The folded names one after the other, each ended by a U+0000 (no name holds one), and where
    // each starts: one search of the whole text finds every matching name.
    QString m_foldedNames;
    std::vector<quint32> m_foldedStarts;
    // The names' collation keys (ICU sort keys, each ended by a zero byte) one after the other,
    // and where each starts: byte strings that compare as the collator compares the names.
    QByteArray m_nameKeys;
    std::vector<quint32> m_nameKeyStarts;
    // Ascending name order, ties in listing order, and for each place whether its name equals the
    // one before (a descending order reverses the groups of equal names, not the items).
    std::vector<int> m_nameOrder;
    std::vector<char> m_sameNameAsPrevious;

    // The kinds met so far (kind id = position), the id of each extension, and each kind's rank
    // in name order, made when a sort by kind needs it.
    QStringList m_kindNames;
    QHash<QString, quint16> m_kindOfExtension;
    mutable std::vector<int> m_kindRanks;

    mutable bool m_hasCachedOrder = false;
    mutable BrowserSortOrder m_cachedOrderKey;
    mutable std::vector<int> m_cachedOrder;
    mutable QString m_matchedNeedle;
    mutable std::vector<bool> m_matches;
};
