#pragma once

#include "ui/model/browseritem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct ObjectPage;

// One page of a folder listing as a level takes it in: its items and, worked out for each, what
// finding, sorting and filtering need (the key's hash, the extension, the folded name and the
// name's collation key). Plain value, made on any thread: the I/O pool makes a page's while the
// GUI thread publishes the page before.
struct ListedPage
{
    ListedPage() = default;
    explicit ListedPage(QList<BrowserItem> listed);
    // The page's folders, then its files, as listed; with `folder`, only the keys directly inside
    // it (ObjectKey::parent), so a folder's children never hold the folder or a key outside it.
    static ListedPage of(const ObjectPage &page, const std::optional<QString> &folder = {});

    QList<BrowserItem> items;
    std::vector<quint32> keyHashes;
    // Lower-cased, "/" for a folder.
    QStringList extensions;
    // The folded names (CaselessName) one after the other, each ended by a U+0000, and where each
    // starts.
    QString foldedNames;
    std::vector<quint32> foldedStarts;
    // The collation keys (NameCollation), each ended by a zero byte, and where each starts.
    QByteArray nameKeys;
    std::vector<quint32> nameKeyStarts;
};

// The hash a level files a key under.
quint32 keyHash(QStringView key);
