/*
 * Each function builds its string afresh from its arguments and keeps nothing between calls.
 */
#include "ui/browser/browsertexts.h"

#include "ui/common/visiblecontrols.h"
#include "ui/model/browsermodel.h"

namespace BrowserTexts {

QString subtitle(const BrowserModel &browser)
{
    // The order ranks the states: while loading or unfolding, neither an earlier error nor the
    // counts show.
    if (browser.isLoading())
        return QStringLiteral("Loading\u2026");
    if (browser.isExpandingAll())
        return QStringLiteral("Unfolding\u2026");
    // A listing that failed counted nothing.
    if (browser.listingError())
        return QString();
    // itemCount takes in the folders, so 5 items with 2 folders read "2 folders, 3 files".
    const qsizetype folders = browser.folderCount();
    const qsizetype files = browser.itemCount() - folders;
    QString text;
    if (folders > 0) {
        text = QString::number(folders) + QStringLiteral(" folder") +
               (folders == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(", ");
    }
    return text + QString::number(files) + QStringLiteral(" file") +
           (files == 1 ? QString() : QStringLiteral("s"));
}

QString deleteTitle(const QList<BrowserItem> &items)
{
    // An empty list takes the plural path and gives "Delete 0 items?".
    if (items.size() == 1) {
        return QStringLiteral("Delete \u201C") + visibleControls(items.first().name()) +
               QStringLiteral("\u201D?");
    }
    return QStringLiteral("Delete ") + QString::number(items.size()) + QStringLiteral(" items?");
}

QString menuText(const QString &text)
{
    // replace() edits in place, hence the copy; "R&D" becomes "R&&D".
    QString doubled = text;
    return doubled.replace(u'&', QStringLiteral("&&"));
}

} // namespace BrowserTexts
