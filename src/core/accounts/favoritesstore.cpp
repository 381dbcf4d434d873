/*
 * Keeps an ordered list of bookmarked places in memory and mirrors it to a JSON file. Construction
 * decodes the file all or nothing: one bad record leaves the list empty. Each change that goes
 * ahead edits m_favorites, emits favoritesChanged(), then calls persist(), which encodes the whole
 * list again for m_file. Directly connected listeners thus see the new list before the write is
 * tried, and a failed write undoes nothing.
 */
#include "core/accounts/favoritesstore.h"

#include "core/uuidtext.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

QJsonObject toJson(const Favorite &favorite)
{
    return QJsonObject{
        {QStringLiteral("accountID"), uuidText(favorite.accountID)},
        {QStringLiteral("bucket"), favorite.bucket},
        {QStringLiteral("id"), uuidText(favorite.id)},
        {QStringLiteral("name"), favorite.name},
        {QStringLiteral("prefix"), favorite.prefix},
    };
}

// A missing member reads as Undefined and fails isString() just as a number does, while an empty
// string passes, as the prefix of a bucket root must. Unknown members are ignored, so the next
// write drops them.
std::optional<Favorite> fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QUuid> id = JsonRecordFile::parseUuid(object.value(QStringLiteral("id")));
    const std::optional<QUuid> accountID =
        JsonRecordFile::parseUuid(object.value(QStringLiteral("accountID")));
    const QJsonValue bucket = object.value(QStringLiteral("bucket"));
    const QJsonValue prefix = object.value(QStringLiteral("prefix"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!id || !accountID || !bucket.isString() || !prefix.isString() || !name.isString())
        return std::nullopt;
    return Favorite{*id, *accountID, bucket.toString(), prefix.toString(), name.toString()};
}

} // namespace

FavoritesStore::FavoritesStore(QObject *parent) : FavoritesStore(storagePath(), parent) {}

FavoritesStore::FavoritesStore(const QString &filePath, QObject *parent)
    : QObject(parent), m_file(filePath)
{
    const std::optional<QJsonArray> records = m_file.read();
    if (!records)
        return;
    QList<Favorite> favorites;
    QSet<QUuid> ids;
    for (const QJsonValue &record : *records) {
        std::optional<Favorite> favorite = fromJson(record);
        if (!favorite) {
            // One bad record makes the whole file unusable; it is kept aside before a write.
            m_file.markUnreadable();
            return;
        }
        // The first record with an id keeps it and a later duplicate gets a derived one; otherwise
        // remove() would delete both.
        favorite->id = JsonRecordFile::distinctId(favorite->id, ids);
        favorites.append(*favorite);
    }
    // Assigned only once every record has decoded, so the early return above leaves the list empty
    // instead of half filled.
    m_favorites = favorites;
}

QString FavoritesStore::storagePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Cairnbox");
    // QSaveFile, which writes the file later, makes no folders, so this one has to exist before
    // the first write.
    QDir().mkpath(folder);
    return folder + QStringLiteral("/favorites.json");
}

std::optional<Favorite> FavoritesStore::favorite(const QUuid &accountID, const QString &bucket,
                                                 const QString &prefix) const
{
    const auto found =
        std::find_if(m_favorites.cbegin(), m_favorites.cend(), [&](const Favorite &f) {
            return f.accountID == accountID && f.bucket == bucket && f.prefix == prefix;
        });
    if (found == m_favorites.cend())
        return std::nullopt;
    return *found;
}

std::optional<QString> FavoritesStore::add(const QUuid &accountID, const QString &bucket,
                                           const QString &prefix, const QString &name)
{
    if (favorite(accountID, bucket, prefix))
        return std::nullopt;
    Favorite added;
    added.accountID = accountID;
    added.bucket = bucket;
    added.prefix = prefix;
    added.name = name;
    m_favorites.append(added);
    Q_EMIT favoritesChanged();
    return persist();
}

std::optional<QString> FavoritesStore::remove(const Favorite &favorite)
{
    m_favorites.removeIf([&](const Favorite &f) { return f.id == favorite.id; });
    Q_EMIT favoritesChanged();
    return persist();
}

std::optional<QString> FavoritesStore::removeAll(const QUuid &accountID)
{
    if (m_favorites.removeIf([&](const Favorite &f) { return f.accountID == accountID; }) == 0)
        return std::nullopt;
    Q_EMIT favoritesChanged();
    return persist();
}

// Splits the list into moved and kept, then inserts the moved ones as a block. With A B C D E,
// offsets {0, 3} and toOffset 2, kept is B C E, insertAt is 1 and the result is B A D C E. A call
// that moves nothing still signals and writes.
std::optional<QString> FavoritesStore::move(const QList<int> &fromOffsets, int toOffset)
{
    QList<int> offsets = fromOffsets;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([&](int offset) { return offset < 0 || offset >= m_favorites.size(); });
    // A negative target means the front, one past the length means the end.
    const int destination = std::clamp(toOffset, 0, int(m_favorites.size()));

    QList<Favorite> moved;
    QList<Favorite> kept;
    int insertAt = 0;
    for (int i = 0; i < m_favorites.size(); ++i) {
        // toOffset refers to the old list, so the insertion point is the number of kept items
        // ahead of it, taken before item i itself is sorted into either list.
        if (i == destination)
            insertAt = int(kept.size());
        if (offsets.contains(i))
            moved.append(m_favorites.at(i));
        else
            kept.append(m_favorites.at(i));
    }
    // The loop ends before i reaches the length, so a drop at the end is handled here.
    if (destination == m_favorites.size())
        insertAt = int(kept.size());
    for (int i = 0; i < moved.size(); ++i)
        kept.insert(insertAt + i, moved.at(i));

    m_favorites = kept;
    Q_EMIT favoritesChanged();
    return persist();
}

std::optional<QString> FavoritesStore::persist()
{
    QJsonArray records;
    for (const Favorite &favorite : std::as_const(m_favorites))
        records.append(toJson(favorite));
    QString reason;
    if (m_file.write(records, &reason))
        return std::nullopt;
    return QStringLiteral("The favorites couldn\u2019t be saved: %1.").arg(reason);
}
