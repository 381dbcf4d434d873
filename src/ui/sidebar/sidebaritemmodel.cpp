/*
 * Turns the accounts, bucket lists, errors and favorites held by AppModel into a two-level tree
 * for a view. Change signals end in rebuild(), which computes a fresh list of sections and swaps
 * it in under a model reset. An index carries no pointer, only a number that leads back to its
 * section, and sectionOf() and rowOf() turn it into the stored data for the other queries. Dragged
 * favorites travel as a list of row numbers, which are checked against the current rows before
 * AppModel is asked to move them.
 */
#include "ui/sidebar/sidebaritemmodel.h"

#include "core/accounts/accountstore.h"
#include "core/accounts/favoritesstore.h"
#include "ui/common/plaintext.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"

#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>

#include <algorithm>

namespace {

// Section rows carry 0; a row inside a section carries its section's row + 1.
constexpr quintptr kSectionId = 0;

const QIcon &accountIcon()
{
    // Built on the first call and shared afterwards: a static at file level would be made before
    // the application object exists, which is too early for pixmaps.
    static const QIcon icon = symbolIcon(Symbol::Cloud, QColor(0xff, 0x95, 0x00));
    return icon;
}

const QIcon &errorIcon()
{
    static const QIcon icon = symbolIcon(Symbol::ExclamationmarkTriangle, QColor(0xff, 0xcc, 0x00));
    return icon;
}

const QIcon &bucketIcon()
{
    static const QIcon icon = symbolIcon(Symbol::ArchiveBox);
    return icon;
}

const QIcon &folderIcon()
{
    static const QIcon icon = symbolIcon(Symbol::Folder);
    return icon;
}

} // namespace

QVariant SidebarItemModel::decoration(const Row &row)
{
    switch (row.kind) {
    case RowKind::Error:
        return errorIcon();
    case RowKind::Bucket:
        return bucketIcon();
    case RowKind::Favorite:
        // A favorite without a prefix stands for a whole bucket and looks like one. The
        // dereference relies on rebuild(), which fills the favorite of each row of this kind.
        return row.favorite->prefix.isEmpty() ? bucketIcon() : folderIcon();
    default:
        return {};
    }
}

SidebarItemModel::SidebarItemModel(AppModel *model, QObject *parent)
    : QAbstractItemModel(parent), m_model(model)
{
    connect(model->accounts(), &AccountStore::accountsChanged, this,
            &SidebarItemModel::scheduleRebuild);
    connect(model->favorites(), &FavoritesStore::favoritesChanged, this,
            &SidebarItemModel::scheduleRebuild);
    connect(model, &AppModel::bucketsByAccountChanged, this, &SidebarItemModel::scheduleRebuild);
    connect(model, &AppModel::bucketErrorsChanged, this, &SidebarItemModel::scheduleRebuild);
    connect(model, &AppModel::loadingBucketsChanged, this, &SidebarItemModel::scheduleRebuild);
    // Called directly, not queued, so that the model has its rows before a view is attached.
    rebuild();
}

void SidebarItemModel::scheduleRebuild()
{
    // A start-up or a reload changes several fields in a row; one rebuild covers them all.
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // rebuild() clears the flag, so a queued call that finds it cleared has nothing left
            // to do. Passing `this` as the context drops the call if the model is destroyed first.
            if (m_rebuildScheduled)
                rebuild();
        },
        Qt::QueuedConnection);
}

void SidebarItemModel::rebuild()
{
    // Cleared before the data is read, so a change signalled from here on can schedule another
    // rebuild.
    m_rebuildScheduled = false;
    QList<Section> sections;
    for (const Account &account : m_model->accounts()->accounts())
        sections.append({RowKind::AccountHeader, account, accountContent(account)});
    const QList<Favorite> &favorites = m_model->favorites()->favorites();
    if (!favorites.isEmpty()) {
        Section section{RowKind::FavoritesHeader, std::nullopt, {}};
        for (const Favorite &favorite : favorites)
            section.rows.append({RowKind::Favorite, favorite.name, std::nullopt, favorite});
        // Appended after the accounts because favoritesSection() looks for this section only in
        // the last place.
        sections.append(section);
    }
    // The new sections are complete before the reset starts, so views never see a half-built list.
    // The reset invalidates all earlier indexes, persistent ones included, and pointers into the
    // old sections must not be kept across it.
    beginResetModel();
    m_sections = std::move(sections);
    endResetModel();
}

// Picks one state for an account, in this order: loading, error, buckets. The loading row appears
// only while no list is known, so an account that reloads with 5 known buckets keeps showing them.
// An error hides even a known list. With no list, no error and no loading, the section is just its
// header.
QList<SidebarItemModel::Row> SidebarItemModel::accountContent(const Account &account) const
{
    const auto buckets = m_model->bucketsByAccount().constFind(account.id);
    const bool listed = buckets != m_model->bucketsByAccount().constEnd();
    if (m_model->loadingBuckets().contains(account.id) && !listed)
        return {{RowKind::Loading, QStringLiteral("Loading\u2026"), std::nullopt, std::nullopt}};
    const auto error = m_model->bucketErrors().constFind(account.id);
    if (error != m_model->bucketErrors().constEnd())
        return {{RowKind::Error, *error, std::nullopt, std::nullopt}};
    QList<Row> rows;
    if (listed) {
        for (const Bucket &bucket : *buckets)
            rows.append({RowKind::Bucket, bucket.name, bucket, std::nullopt});
    }
    return rows;
}

const SidebarItemModel::Section *SidebarItemModel::sectionOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // Undoes the offset given to rows inside a section: id 3 means section 2, while id 0 marks a
    // header, whose own row is the section.
    const qsizetype row = index.internalId() == kSectionId ? index.row() : index.internalId() - 1;
    return row < m_sections.size() ? &m_sections[row] : nullptr;
}

const SidebarItemModel::Row *SidebarItemModel::rowOf(const QModelIndex &index) const
{
    // Headers have no Row of their own, so they give null here and callers fall back on
    // sectionOf().
    if (!index.isValid() || index.internalId() == kSectionId)
        return nullptr;
    const Section *section = sectionOf(index);
    return section && index.row() < section->rows.size() ? &section->rows[index.row()] : nullptr;
}

SidebarItemModel::RowKind SidebarItemModel::rowKind(const QModelIndex &index) const
{
    if (const Row *row = rowOf(index))
        return row->kind;
    const Section *section = sectionOf(index);
    // An invalid index also reports AccountHeader, so a caller for whom that matters has to test
    // isValid() itself.
    return section ? section->kind : RowKind::AccountHeader;
}

std::optional<Account> SidebarItemModel::account(const QModelIndex &index) const
{
    const Section *section = sectionOf(index);
    // Empty for the Favorites header and its rows; a favorite's account is found through its
    // accountID instead.
    return section ? section->account : std::nullopt;
}

std::optional<Bucket> SidebarItemModel::bucket(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row ? row->bucket : std::nullopt;
}

std::optional<Favorite> SidebarItemModel::favorite(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    return row ? row->favorite : std::nullopt;
}

QModelIndex SidebarItemModel::indexOf(const BucketSelection &selection) const
{
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        const Section &section = m_sections[s];
        // Skips the Favorites section, which has no account, so a selection never resolves to a
        // favorite of the same bucket.
        if (!section.account || section.account->id != selection.accountID)
            continue;
        for (qsizetype r = 0; r < section.rows.size(); ++r) {
            const Row &row = section.rows[r];
            // For the bucket at row 4 of section 1 this makes row 4 with id 2, the same index that
            // index() gives, so the two compare equal.
            if (row.bucket && row.bucket->name == selection.bucketName)
                return createIndex(int(r), 0, quintptr(s + 1));
        }
    }
    return {};
}

QModelIndex SidebarItemModel::favoritesSection() const
{
    if (m_sections.isEmpty() || m_sections.last().kind != RowKind::FavoritesHeader)
        return {};
    return createIndex(int(m_sections.size() - 1), 0, kSectionId);
}

QString SidebarItemModel::favoriteTooltip(const Favorite &favorite) const
{
    const std::optional<Account> owner = m_model->account(favorite.accountID);
    // For account "Work", bucket "media" and prefix "2024/" the text is "Work · media/2024/";
    // without a prefix it ends at the bucket.
    QString text =
        (owner ? owner->name : QStringLiteral("?")) + QStringLiteral(" \u00B7 ") + favorite.bucket;
    if (!favorite.prefix.isEmpty())
        text += QLatin1Char('/') + favorite.prefix;
    return text;
}

QModelIndex SidebarItemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, kSectionId) : QModelIndex();
    // A parent whose id is not 0 is itself a row inside a section, and those have no children.
    if (parent.internalId() != kSectionId || parent.row() >= m_sections.size() ||
        row >= m_sections[parent.row()].rows.size())
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex SidebarItemModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kSectionId)
        return {};
    // A child with id 3 belongs to the header at row 2. The header's index needs id 0 here as
    // well, or it would differ from the one index() returns.
    return createIndex(int(child.internalId() - 1), 0, kSectionId);
}

int SidebarItemModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.internalId() != kSectionId || parent.row() >= m_sections.size())
        return 0;
    return int(m_sections[parent.row()].rows.size());
}

int SidebarItemModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SidebarItemModel::data(const QModelIndex &index, int role) const
{
    const Section *section = sectionOf(index);
    if (!section)
        return {};
    // Headers are answered from the section alone. An AccountHeader section is always built with
    // its account, which the dereference below depends on.
    if (index.internalId() == kSectionId) {
        const bool isAccount = section->kind == RowKind::AccountHeader;
        switch (role) {
        case Qt::DisplayRole:
            return isAccount ? section->account->name : QStringLiteral("Favorites");
        case Qt::DecorationRole:
            return isAccount ? QVariant(accountIcon()) : QVariant();
        case Qt::FontRole: {
            QFont font = QGuiApplication::font();
            font.setBold(true);
            return font;
        }
        default:
            return {};
        }
    }
    const Row *row = rowOf(index);
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return row->text;
    case Qt::DecorationRole:
        return decoration(*row);
    case Qt::ToolTipRole:
        // The row itself may show the error cut short, so the tooltip carries the full text.
        if (row->kind == RowKind::Error)
            return plainToolTip(row->text);
        if (row->kind == RowKind::Favorite)
            return plainToolTip(favoriteTooltip(*row->favorite));
        return {};
    case Qt::ForegroundRole:
        if (row->kind == RowKind::Loading)
            return QGuiApplication::palette().color(QPalette::PlaceholderText);
        return {};
    default:
        return {};
    }
}

// Leaves buckets as the only selectable rows. Favorites can be dragged, but only their header
// accepts drops, so a drop between two favorites arrives with the header as parent.
Qt::ItemFlags SidebarItemModel::flags(const QModelIndex &index) const
{
    switch (rowKind(index)) {
    case RowKind::Bucket:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::Favorite:
        return Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    case RowKind::FavoritesHeader:
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    default:
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
}

Qt::DropActions SidebarItemModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions SidebarItemModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList SidebarItemModel::mimeTypes() const
{
    return {QString::fromLatin1(kFavoriteRowsMimeType)};
}

// Writes the favorites' row numbers once each and in ascending order: rows 3 and 1 become "1,3".
// Other kinds of row are left out, and null means there is nothing to drag. The caller owns the
// result.
QMimeData *SidebarItemModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        if (rowKind(index) == RowKind::Favorite && !rows.contains(index.row()))
            rows.append(index.row());
    }
    if (rows.isEmpty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    QStringList encoded;
    for (const int row : rows)
        encoded.append(QString::number(row));
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kFavoriteRowsMimeType),
                  encoded.join(QLatin1Char(',')).toLatin1());
    return data;
}

QList<int> SidebarItemModel::decodeFavoriteRows(const QMimeData *data)
{
    QList<int> rows;
    if (!data)
        return rows;
    const QByteArray encoded = data->data(QString::fromLatin1(kFavoriteRowsMimeType));
    for (const QByteArray &piece : encoded.split(',')) {
        bool ok = false;
        const int row = piece.toInt(&ok);
        // One unreadable piece voids the whole list, so "1,x" moves nothing. Data without this
        // format splits into a single empty piece and ends here too.
        if (!ok)
            return {};
        rows.append(row);
    }
    return rows;
}

bool SidebarItemModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                       const QModelIndex &parent) const
{
    if (action != Qt::MoveAction || !parent.isValid() || parent != favoritesSection())
        return false;
    const int count = rowCount(parent);
    // Row -1 is a drop on the header itself, and a row equal to the count is a drop after the last
    // favorite.
    if (row < -1 || row > count)
        return false;
    const QList<int> rows = decodeFavoriteRows(data);
    // The favorites may have changed since the drag began, so each number must still name an
    // existing row.
    return !rows.isEmpty() &&
           std::all_of(rows.begin(), rows.end(), [count](int r) { return r >= 0 && r < count; });
}

bool SidebarItemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                    int column, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // With 4 favorites, a drop on the header gives destination 4, the end. Both the destination
    // and the dragged numbers count in the order of the favorites list, because rebuild() adds one
    // row per favorite in that order.
    const int destination = row < 0 ? rowCount(parent) : row;
    m_model->moveFavorites(decodeFavoriteRows(data), destination);
    return true;
}
