#pragma once

#include <QIcon>

struct BrowserItem;

// The icon of a listed item as the desktop's theme draws its type: "folder" for folders, else
// the icon of the extension's MIME type, its generic family's, or a plain document. Cached per
// extension. GUI thread.
QIcon itemIcon(const BrowserItem &item);
