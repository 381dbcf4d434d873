#pragma once

#include "ui/model/browseritem.h"
#include "ui/model/browserrow.h"

#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <vector>

// One listed level of the browser (the shown folder or an expanded folder's children) with what
// sorting and filtering need, computed once per item as it arrives: its name, its name's
// collation key and its place in name order. Appending a page merges it into the name order, so
// a listing of n items costs O(n log n) in all, and each sort order is computed once and kept
// until the next page. GUI thread.
class BrowserLevel
{
public:
    BrowserLevel();

    void append(const QList<BrowserItem> &items);
    const QList<BrowserItem> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    const QString &name(qsizetype index) const { return m_names[size_t(index)]; }
    // The name case-folded, for the filter's case-blind search.
    const QString &foldedName(qsizetype index) const { return m_foldedNames[size_t(index)]; }

    // Indexes into items(): folders first, each group in the order's column and direction; items
    // equal in the column keep their listing order.
    const std::vector<int> &order(const BrowserSortOrder &order) const;

    // File-name order: case ignored, digit runs by value. Shared by every level.
    static int compareNames(const QString &a, const QString &b);

private:
    std::vector<int> sorted(const BrowserSortOrder &order) const;
    // One integer per item that orders the column (equal values for equal cells).
    const std::vector<qint64> &columnKeys(BrowserColumn column) const;

    QList<BrowserItem> m_items;
    std::vector<QString> m_names;
    std::vector<QString> m_foldedNames;
    std::vector<QCollatorSortKey> m_nameKeys;
    // Indexes in ascending name order (stable) and each item's rank in it (equal names, equal
    // rank).
    std::vector<int> m_nameOrder;
    std::vector<int> m_nameRank;

    // Each column's keys, made on the first sort by it after a page.
    mutable std::vector<qint64> m_columnKeys[4];
    mutable bool m_hasCachedOrder = false;
    mutable BrowserSortOrder m_cachedOrderKey;
    mutable std::vector<int> m_cachedOrder;
};
