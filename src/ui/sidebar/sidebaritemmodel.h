#pragma once

#include "core/accounts/account.h"
#include "core/accounts/favorite.h"
#include "core/s3/bucket.h"
#include "ui/model/bucketselection.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <optional>

class AppModel;

// The sidebar's rows as an item model over AppModel: one section per account (its header, then
// a loading row, an error row or its bucket rows), then a "Favorites" section while favorites
// exist. Rebuilt whole, once per turn of the event loop, whenever a field it shows changes. Only
// bucket rows are selectable; favorite rows can be dragged (never selected) within their section,
// and a drop reorders the favorites store. GUI thread.
class SidebarItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class RowKind { AccountHeader, FavoritesHeader, Loading, Error, Bucket, Favorite };

    static constexpr char kFavoriteRowsMimeType[] = "application/x-cairnbox-favorite-rows";

    explicit SidebarItemModel(AppModel *model, QObject *parent = nullptr);

    RowKind rowKind(const QModelIndex &index) const;
    // The account of an account header and of the rows of its section.
    std::optional<Account> account(const QModelIndex &index) const;
    std::optional<Bucket> bucket(const QModelIndex &index) const;
    std::optional<Favorite> favorite(const QModelIndex &index) const;
    // The bucket row with this selection value; invalid when none shows.
    QModelIndex indexOf(const BucketSelection &selection) const;
    // The header of the "Favorites" section; invalid when it is absent.
    QModelIndex favoritesSection() const;

    // "account name · bucket[/prefix]", "?" for a gone account.
    QString favoriteTooltip(const Favorite &favorite) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Favorite rows dropped before `row` of the favorites section (at its end for -1) move
    // there, in their order.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct Row
    {
        RowKind kind;
        QString text;
        std::optional<Bucket> bucket;
        std::optional<Favorite> favorite;
    };
    struct Section
    {
        RowKind kind; // AccountHeader or FavoritesHeader
        std::optional<Account> account;
        QList<Row> rows;
    };

    void scheduleRebuild();
    void rebuild();
    QList<Row> accountContent(const Account &account) const;
    const Section *sectionOf(const QModelIndex &index) const;
    const Row *rowOf(const QModelIndex &index) const;
    static QVariant decoration(const Row &row);
    static QList<int> decodeFavoriteRows(const QMimeData *data);

    AppModel *m_model;
    QList<Section> m_sections;
    bool m_rebuildScheduled = false;
};
