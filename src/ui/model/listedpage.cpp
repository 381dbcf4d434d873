/*
 * Turns a listing page into items with flat search and sort data beside them. of() picks the items
 * and the constructor fills every column in one pass, so an index means the same item in each.
 */
#include "ui/model/listedpage.h"

#include "core/s3/objectkey.h"
#include "core/s3/objectpage.h"
#include "ui/model/caselessname.h"
#include "ui/model/namecollation.h"

#include <QHash>

quint32 keyHash(QStringView key)
{
    // Keeps 32 bits at most, so different keys can share a hash and a match still needs the keys
    // compared.
    return quint32(qHash(key));
}

ListedPage::ListedPage(QList<BrowserItem> listed) : items(std::move(listed))
{
    const size_t count = size_t(items.size());
    keyHashes.reserve(count);
    extensions.reserve(items.size());
    foldedStarts.reserve(count);
    nameKeyStarts.reserve(count);
    for (const BrowserItem &item : std::as_const(items)) {
        const QString name = item.name();
        keyHashes.push_back(keyHash(item.key));
        extensions.append(item.isFolder ? QStringLiteral("/") : BrowserItem::extensionOf(name));
        foldedStarts.push_back(quint32(foldedNames.size()));
        foldedNames += CaselessName::fold(name);
        // Keeps neighbours apart: folded names "a" and "bc" start at 0 and 2, and "ab" is not
        // found across them.
        foldedNames += QChar(0);
        // Taken before the append; counts bytes, where foldedStarts counts UTF-16 units.
        nameKeyStarts.push_back(quint32(nameKeys.size()));
        NameCollation::appendSortKey(nameKeys, name);
    }
}

ListedPage ListedPage::of(const ObjectPage &page, const std::optional<QString> &folder)
{
    const auto inside = [&folder](const QString &key) {
        return !folder || ObjectKey::parent(key) == *folder;
    };
    QList<BrowserItem> listed;
    listed.reserve(page.commonPrefixes.size() + page.objects.size());
    for (const QString &prefix : page.commonPrefixes)
        if (inside(prefix))
            listed.append(BrowserItem::folder(prefix));
    for (const S3Object &object : page.objects)
        if (inside(object.key))
            listed.append(BrowserItem::file(object));
    return ListedPage(std::move(listed));
}
