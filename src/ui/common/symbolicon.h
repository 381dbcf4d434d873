#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The icons the views name by symbol ("archivebox", "folder", "plus", ...): the icon theme's icon
// of the matching freedesktop name, else a drawing of our own, so a symbol never shows as a
// broken shape. A symbol given a tint is drawn in that colour when it has a drawing. Every symbol
// a view names must be in the table of symbolicon.cpp; tst_symbolicon finds the names written
// as the first argument of symbolIcon() and PlaceholderView() in src/ui and
// fails, naming the file, for one the table lacks. GUI thread.
QIcon symbolIcon(const QString &symbol);
QIcon symbolIcon(const QString &symbol, const QColor &tint);
// The symbols of the table.
QStringList knownSymbols();

// Where the desktop names no icon theme, or only "hicolor" (offscreen, Xvfb, bare window
// managers), selects Adwaita; every other theme gets Adwaita as its fallback. Call once at
// start, after the application object exists.
void selectIconTheme();
