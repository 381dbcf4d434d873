/*
 * Looks up an icon once per kind of item and keeps it in a static cache for the life of the
 * process. The cache has no lock, so calls must stay on one thread.
 */
#include "ui/common/fileicon.h"

#include "ui/common/symbolicon.h"
#include "ui/model/browseritem.h"
#include "ui/model/filetypes.h"

#include <QHash>

QIcon fileIcon(const BrowserItem &item)
{
    static QHash<QString, QIcon> icons;
    // All folders share the key "/", whatever their names.
    const QString key = item.isFolder ? QStringLiteral("/") : item.fileExtension();
    const auto cached = icons.constFind(key);
    if (cached != icons.constEnd())
        return *cached;
    QIcon icon;
    if (item.isFolder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), symbolIcon(Symbol::Folder));
    } else {
        const FileTypes::TypeInfo type = FileTypes::forExtension(key);
        // Tries the most specific name first; hasThemeIcon() skips names the theme lacks, and the
        // built-in document symbol serves when none is found.
        for (const QString &name :
             {type.iconName, type.genericIconName, QStringLiteral("text-x-generic")}) {
            if (!name.isEmpty() && QIcon::hasThemeIcon(name)) {
                icon = QIcon::fromTheme(name);
                break;
            }
        }
        if (icon.isNull())
            icon = symbolIcon(Symbol::Doc);
    }
    icons.insert(key, icon);
    return icon;
}
