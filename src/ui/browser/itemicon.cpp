/*
 * Tries theme icon names from the most specific to the most general, then a built-in symbol, and
 * keeps the outcome in a static hash, so the lookup runs once per extension.
 */
#include "ui/browser/itemicon.h"

#include "ui/common/symbolicon.h"
#include "ui/model/browseritem.h"
#include "ui/model/filetypes.h"

#include <QHash>

QIcon itemIcon(const BrowserItem &item)
{
    static QHash<QString, QIcon> icons;
    // Folders share one entry, whatever their names.
    const QString key = item.isFolder ? QStringLiteral("/") : item.fileExtension();
    const auto cached = icons.constFind(key);
    if (cached != icons.constEnd())
        return *cached;
    QIcon icon;
    if (item.isFolder) {
        icon = symbolIcon(QStringLiteral("folder"));
    } else {
        const FileTypes::TypeInfo type = FileTypes::forExtension(key);
        for (const QString &name :
             {type.iconName, type.genericIconName, QStringLiteral("text-x-generic")}) {
            // Asking the theme first skips names it lacks, so the loop can go on to the next one.
            if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
                icon = QIcon::fromTheme(name);
                break;
            }
        }
        if (icon.isNull())
            icon = symbolIcon(QStringLiteral("doc"));
    }
    icons.insert(key, icon);
    return icon;
}
