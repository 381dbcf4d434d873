#pragma once

#include "core/accounts/favorite.h"
#include "core/accounts/jsonrecordfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The favorites in the user's order: read from "favorites.json" at construction and written back
// whole after every change. Never checks that the account, bucket or folder exists. Lives on the
// GUI thread; every call is synchronous and throws nothing. Each change returns the failure of
// its write as the text the user sees ("The favorites couldn’t be saved: …"), or none when the
// file was written (or nothing needed writing); a failed write keeps the change, so the list in
// memory stays the truth for this run.
class FavoritesStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Favorite> favorites READ favorites NOTIFY favoritesChanged)

public:
    // Reads ~/.local/share/Cairnbox/favorites.json.
    explicit FavoritesStore(QObject *parent = nullptr);
    // Tests: another file.
    explicit FavoritesStore(const QString &filePath, QObject *parent = nullptr);

    // ~/.local/share/Cairnbox/favorites.json; creates the folder.
    static QString storagePath();

    const QList<Favorite> &favorites() const { return m_favorites; }

    // The first favorite of that account, bucket and prefix (exact text), whatever its name.
    std::optional<Favorite> favorite(const QUuid &accountID, const QString &bucket,
                                     const QString &prefix) const;
    // Appends a new favorite unless that place already has one (then nothing happens).
    std::optional<QString> add(const QUuid &accountID, const QString &bucket, const QString &prefix,
                               const QString &name);
    // Removes every favorite with the favorite's id; writes the file even when none matched.
    std::optional<QString> remove(const Favorite &favorite);
    // Removes the account's favorites; no change, signal or write when it has none.
    std::optional<QString> removeAll(const QUuid &accountID);
    // Takes the favorites at `fromOffsets` out and inserts them, in their order, before the one
    // that stood at `toOffset` (at the end when it is the list's length).
    std::optional<QString> move(const QList<int> &fromOffsets, int toOffset);

Q_SIGNALS:
    void favoritesChanged();

private:
    std::optional<QString> persist();

    JsonRecordFile m_file;
    QList<Favorite> m_favorites;
};
