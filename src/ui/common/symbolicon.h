#pragma once

#include "ui/model/symbol.h"

#include <QColor>
#include <QIcon>
#include <QList>

// The application's own symbols as icons: our SVG line drawings, drawn by SymbolIconEngine in
// the palette's text colour (or in `tint`), fainter when disabled, the same on every desktop and
// theme. File-kind icons are the theme's (see fileicon.h). GUI thread.
QIcon symbolIcon(Symbol symbol);
QIcon symbolIcon(Symbol symbol, const QColor &tint);
// Every symbol, in the order of the enum.
QList<Symbol> allSymbols();

// Where the desktop names no icon theme, or only "hicolor" (offscreen, Xvfb, bare window
// managers), selects Adwaita for the file-kind icons; every other theme gets Adwaita as its
// fallback. Call once at start, after the application object exists.
void selectIconTheme();
