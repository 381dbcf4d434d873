#pragma once

#include <QAbstractTableModel>

class BrowserModel;
struct BrowserItem;
struct BrowserRow;

// The flat item model the listing widgets show: the browser's displayed rows (list and tree
// mode: four columns, nesting drawn by the name delegate) or its displayed items (the icons
// grid: one column). Follows the browser's row signals, so persistent indexes (the selection,
// the current row) stay on their keys when rows are added, moved or sorted. GUI thread.
class ListingAdapter : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Source { Rows, Items };
    enum Role {
        KeyRole = Qt::UserRole + 1,
        IsFolderRole,
        DepthRole,
    };
    enum Column { NameColumn, SizeColumn, KindColumn, ModifiedColumn, ColumnCount };

    ListingAdapter(BrowserModel *browser, Source source, QObject *parent = nullptr);

    BrowserModel *browser() const { return m_browser; }
    Source source() const { return m_source; }
    BrowserItem itemAt(int row) const;
    QString keyAt(int row) const;
    // The row of the key, or -1.
    int rowOfKey(const QString &key) const;

    // The tree view asks for the index and flags of every row after each change of the rows:
    // these answer without the base classes' rounds through rowCount() and columnCount().
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const QList<BrowserRow> &rows() const;
    void beginRowsChange();
    void endRowsChange();
    void folderStateChanged();

    BrowserModel *const m_browser;
    const Source m_source;
    QModelIndexList m_movingIndexes;
    QStringList m_movingKeys;
};
