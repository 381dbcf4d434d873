/*
 * Wraps a SymbolIconEngine in a QIcon, which takes ownership of it, and sets up the theme used for
 * other icons. Without a tint the engine looks up the palette colour each time it draws.
 */
#include "ui/common/symbolicon.h"

#include "ui/common/symboliconengine.h"

#include <QStringList>

QIcon symbolIcon(Symbol symbol)
{
    return QIcon(new SymbolIconEngine(symbol, std::nullopt));
}

QIcon symbolIcon(Symbol symbol, const QColor &tint)
{
    return QIcon(new SymbolIconEngine(symbol, tint));
}

// Counts through the enum's values, which therefore have to run from 0 to kSymbolCount - 1 without
// gaps.
QList<Symbol> allSymbols()
{
    QList<Symbol> symbols;
    for (int i = 0; i < kSymbolCount; ++i)
        symbols.append(Symbol(i));
    return symbols;
}

void selectIconTheme()
{
    const QString shared = QStringLiteral("/usr/share/icons");
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(shared)) {
        paths.append(shared);
        QIcon::setThemeSearchPaths(paths);
    }
    // Icons the desktop's own theme lacks come from Adwaita; bare desktops get Adwaita whole.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString desktop = QIcon::themeName();
    if (desktop.isEmpty() || desktop == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
