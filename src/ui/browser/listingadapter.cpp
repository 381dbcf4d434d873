/*
 * Presents the browser's rows as a flat table without keeping a copy: each query reads the
 * browser's current list, nested rows or plain items depending on m_source. Changes arrive as
 * pairs of signals. A reset pair drops the indexes, while a change pair carries the persistent
 * ones over by key. Since rows are read live, the first signal of a pair must come while the old
 * rows are still in place and the second once the new ones are.
 */
#include "ui/browser/listingadapter.h"

#include "ui/common/fileicon.h"
#include "ui/common/formatters.h"
#include "ui/model/browsermodel.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Stands in for the size of a folder and for a modification date that is not set.
const QString kMissing = QStringLiteral("\u2014");

} // namespace

ListingAdapter::ListingAdapter(BrowserModel *browser, Source source, QObject *parent)
    : QAbstractTableModel(parent), m_browser(browser), m_source(source)
{
    connect(browser, &BrowserModel::rowsAboutToBeReset, this, &ListingAdapter::beginResetModel);
    connect(browser, &BrowserModel::rowsReset, this, &ListingAdapter::endResetModel);
    connect(browser, &BrowserModel::rowsAboutToChange, this, &ListingAdapter::beginRowsChange);
    connect(browser, &BrowserModel::rowsChanged, this, &ListingAdapter::endRowsChange);
    // Expansion and loading belong to the nested rows; the flat items of the grid do not follow
    // them.
    if (source == Source::Rows) {
        connect(browser, &BrowserModel::expandedFoldersChanged, this,
                &ListingAdapter::folderStateChanged);
        connect(browser, &BrowserModel::loadingFoldersChanged, this,
                &ListingAdapter::folderStateChanged);
    }
}

const QList<BrowserRow> &ListingAdapter::rows() const
{
    return m_source == Source::Rows ? m_browser->displayedRows() : m_browser->displayedItems();
}

// The row must be in range, because at() has no default for a bad one; the same holds for keyAt().
BrowserItem ListingAdapter::itemAt(int row) const
{
    return rows().at(row).item();
}

QString ListingAdapter::keyAt(int row) const
{
    return rows().at(row).key();
}

int ListingAdapter::rowOfKey(const QString &key) const
{
    // Each lookup must number the rows as the list that rows() picks for the same source.
    return m_source == Source::Rows ? m_browser->rowOfKey(key) : m_browser->displayedItemIndex(key);
}

QModelIndex ListingAdapter::index(int row, int column, const QModelIndex &parent) const
{
    const int columns = m_source == Source::Rows ? ColumnCount : 1;
    // A valid parent gives no index, because no row has children in this model, not even in tree
    // mode, where nesting is only a depth.
    if (parent.isValid() || row < 0 || column < 0 || column >= columns || row >= rows().size())
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags ListingAdapter::flags(const QModelIndex &index) const
{
    // The row test also catches an index left over from before the list became shorter.
    if (!index.isValid() || index.model() != this || index.row() >= rows().size())
        return {};
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int ListingAdapter::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(rows().size());
}

int ListingAdapter::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_source == Source::Rows ? ColumnCount : 1;
}

QVariant ListingAdapter::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes, those of another model and those out of range, so at() below is
    // given a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const BrowserRow &row = rows().at(index.row());
    // Answered before the item is fetched, as the grid's delegate asks for the key of each cell it
    // paints while a menu mark is set.
    if (role == KeyRole)
        return row.key();
    const BrowserItem item = row.item();
    switch (role) {
    case IsFolderRole:
        return item.isFolder;
    case DepthRole:
        return row.depth;
    case Qt::DecorationRole:
        return index.column() == NameColumn ? fileIcon(item) : QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    // The name keeps the view's own text colour; the other columns are dimmed. The palette is read
    // at each call, so a change of theme takes effect on the next paint.
    case Qt::ForegroundRole:
        if (index.column() == NameColumn)
            return {};
        return QGuiApplication::palette().brush(QPalette::PlaceholderText);
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return item.name();
        case SizeColumn:
            return item.isFolder ? kMissing : Formatters::byteCount(item.size);
        case KindColumn:
            return item.kindDescription();
        case ModifiedColumn:
            return item.modified ? Formatters::date(*item.modified) : kMissing;
        }
        return {};
    default:
        return {};
    }
}

QVariant ListingAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && section == SizeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case KindColumn:
        return QStringLiteral("Kind");
    case ModifiedColumn:
        return QStringLiteral("Date Modified");
    }
    return {};
}

// The signal goes out first so that views and selection models can still register persistent
// indexes, which the list read after it then includes. The keys must be noted now, while the row
// numbers still refer to the old rows.
void ListingAdapter::beginRowsChange()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_movingIndexes = persistentIndexList();
    m_movingKeys.clear();
    m_movingKeys.reserve(m_movingIndexes.size());
    for (const QModelIndex &index : std::as_const(m_movingIndexes))
        m_movingKeys.append(keyAt(index.row()));
}

// Moves each remembered index to the row its key has now. If "b" was at row 1 and a row was added
// above it, its index goes from 1 to 2 in the same column.
void ListingAdapter::endRowsChange()
{
    QModelIndexList from;
    QModelIndexList to;
    from.reserve(m_movingIndexes.size());
    to.reserve(m_movingIndexes.size());
    for (qsizetype i = 0; i < m_movingIndexes.size(); ++i) {
        const QModelIndex &old = m_movingIndexes.at(i);
        const int row = rowOfKey(m_movingKeys.at(i));
        from.append(old);
        // A key that is gone gets an invalid index, which drops it from the selection or the
        // current cell.
        to.append(row < 0 ? QModelIndex() : index(row, old.column()));
    }
    // Must happen before layoutChanged, since views read their persistent indexes again when that
    // arrives.
    changePersistentIndexList(from, to);
    m_movingIndexes.clear();
    m_movingKeys.clear();
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Refreshes the whole name column, because the slot is not told which folder changed. An empty
// model has no last row to name, so nothing is emitted.
void ListingAdapter::folderStateChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0, NameColumn), index(rows - 1, NameColumn));
}
