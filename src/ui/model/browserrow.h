#pragma once

#include <Qt>

class BrowserLevel;
struct BrowserItem;

// One displayed row: an item of a listed level, by its index there, and how deep it is nested
// under the listed level (0 for the listed level, a folder row's depth + 1 for its children).
// Identity is `key()`. Valid until the rows next change. GUI thread.
struct BrowserRow
{
    const BrowserLevel *level = nullptr;
    int index = 0;
    int depth = 0;

    // Made from the level's record: read it only for what is painted or acted on.
    BrowserItem item() const;
    QString key() const;

    bool operator==(const BrowserRow &) const = default;
};

// The table's columns, each sorting by its own value: names and kinds in file-name order, sizes
// as integers, dates chronologically (undated first).
enum class BrowserColumn { Name, Size, Kind, Modified };

// How the rows are sorted: by one column in one direction. Folders come first in both directions;
// rows equal in the column keep their listing order.
struct BrowserSortOrder
{
    BrowserColumn column = BrowserColumn::Name;
    Qt::SortOrder direction = Qt::AscendingOrder;

    bool operator==(const BrowserSortOrder &) const = default;
};
