#pragma once

#include "ui/model/browseritem.h"

#include <QList>
#include <QString>

class BrowserModel;

// The texts of the browser view that depend on the browser's state. GUI thread.
namespace BrowserTexts {

// "Loading…", "Unfolding…", or the counts of the listed level: "2 folders, 1 file", "0 files";
// nothing once its listing has failed.
QString subtitle(const BrowserModel &browser);
// "Delete “photos”?" for one item (its name with hidden characters shown), else "Delete 3 items?".
QString deleteTitle(const QList<BrowserItem> &items);
// A menu or button text that shows `text` as it is: "&" is not a mnemonic marker there.
QString menuText(const QString &text);

} // namespace BrowserTexts
