#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icons the views name by symbol ("archivebox", "folder", "plus", ...): the desktop theme's
// icon of the matching freedesktop name, else a drawn one so every symbol shows on any desktop.
// A symbol given a tint is always drawn, in that colour. GUI thread.
QIcon symbolIcon(const QString &symbol);
QIcon symbolIcon(const QString &symbol, const QColor &tint);
