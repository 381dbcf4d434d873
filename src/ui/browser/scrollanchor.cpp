/*
 * Holds a view's scroll position steady by row key rather than row number, since numbers shift
 * when rows are republished. keepPlace() wires it up: the adapter's layoutAboutToBeChanged runs
 * take(), which records keys and a pixel position, and layoutChanged runs restore(), which scrolls
 * by the distance the surviving row has moved. One take() serves at most one restore().
 * Separately, emptying the search text brings the current or a selected row into view.
 */
#include "ui/browser/scrollanchor.h"

#include "ui/browser/listingadapter.h"
#include "ui/model/browsermodel.h"

#include <QAbstractItemView>
#include <QListView>
#include <QScrollBar>

#include <memory>
#include <utility>

namespace {

// Enough rows to cover any viewport: the top row's followers stand in for it when it goes.
constexpr int kKeptKeys = 256;

} // namespace

void ScrollAnchor::take(const QAbstractItemView *view, const ListingAdapter *adapter, int top)
{
    // Cleared before the early return, so a view at its top leaves nothing taken and isTaken()
    // stays false.
    m_keys.clear();
    const QScrollBar *bar = view->verticalScrollBar();
    if (top < 0 || bar->value() <= bar->minimum())
        return;
    m_top = view->visualRect(adapter->index(top, 0)).top();
    m_sortOrder = adapter->browser()->sortOrder();
    const int end = qMin(adapter->rowCount(), top + kKeptKeys);
    m_keys.reserve(end - top);
    for (int row = top; row < end; ++row)
        m_keys.append(adapter->keyAt(row));
}

void ScrollAnchor::restore(QAbstractItemView *view, const ListingAdapter *adapter)
{
    // Emptying the keys ends the anchor, so a stale position is never applied to a later change.
    const QStringList keys = std::exchange(m_keys, {});
    if (keys.isEmpty() || adapter->browser()->sortOrder() != m_sortOrder)
        return;
    // The first key that still has a row takes the old top row's place: with keys a, b, c and a
    // gone, b is brought to m_top.
    for (const QString &key : keys) {
        const int row = adapter->rowOfKey(key);
        if (row < 0)
            continue;
        const QRect now = view->visualRect(adapter->index(row, 0));
        const int moved = now.top() - m_top;
        if (moved == 0)
            return;
        QScrollBar *bar = view->verticalScrollBar();
        // A table scrolling by rows counts rows, every row as high as this one; a grid of icons
        // always scrolls by pixels.
        const auto *list = qobject_cast<const QListView *>(view);
        // A row that was at 10 and is now at 70 has moved 60: with rows 20 pixels high the bar
        // advances by 3, in pixel mode by 60.
        if (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem &&
            (!list || list->viewMode() == QListView::ListMode))
            bar->setValue(bar->value() + moved / qMax(1, now.height()));
        else
            bar->setValue(bar->value() + moved);
        return;
    }
}

void ScrollAnchor::keepPlace(QAbstractItemView *view, ListingAdapter *adapter,
                             std::function<int()> topRow, std::function<void()> layOut)
{
    // Both layout lambdas share this anchor, which lives as long as their connections.
    const auto anchor = std::make_shared<ScrollAnchor>();
    QObject::connect(adapter, &QAbstractItemModel::layoutAboutToBeChanged, view,
                     [view, adapter, anchor, topRow = std::move(topRow)] {
                         anchor->take(view, adapter, topRow());
                     });
    QObject::connect(adapter, &QAbstractItemModel::layoutChanged, view,
                     [view, adapter, anchor, layOut] {
                         if (!anchor->isTaken())
                             return;
                         // The view lays changed rows out later; the place is kept on the new
                         // layout.
                         layOut();
                         anchor->restore(view, adapter);
                     });
    BrowserModel *browser = adapter->browser();
    QObject::connect(browser, &BrowserModel::searchTextChanged, view,
                     [view, adapter, browser, layOut] {
                         if (!view->isVisible() || !browser->searchText().isEmpty())
                             return;
                         layOut();
                         showCurrentRow(view, adapter);
                     });
}

void ScrollAnchor::showCurrentRow(QAbstractItemView *view, const ListingAdapter *adapter)
{
    QModelIndex shown = view->currentIndex();
    if (!shown.isValid()) {
        int first = -1;
        // Keys without a row are skipped: rows 9, -1 and 4 give 4, the topmost.
        for (const QString &key : adapter->browser()->selection()) {
            const int row = adapter->rowOfKey(key);
            if (row >= 0 && (first < 0 || row < first))
                first = row;
        }
        if (first < 0)
            return;
        shown = adapter->index(first, 0);
    }
    view->scrollTo(shown);
}
