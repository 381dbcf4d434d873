/*
 * Appends the shared icon folder behind the search paths already set, so those keep priority, then
 * selects Adwaita; returns early, changing nothing, when another theme is named.
 */
#include "ui/common/icontheme.h"

#include <QIcon>
#include <QStringList>

void useInstalledIconTheme()
{
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor"))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QString shared = QStringLiteral("/usr/share/icons");
    if (!paths.contains(shared))
        paths.append(shared);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}
