#pragma once

#include "ui/model/browserrow.h"

#include <QStringList>

#include <functional>

class ListingAdapter;
class QAbstractItemView;

// Keeps a listing view's place while its rows are republished: the row at the top of the view
// (or, when it has gone, the first row below it that is still there) stays where it was when rows
// land or leave above it. A view at its very top stays at its top, so rows sorting first show.
// A change of the sort order moves on to wherever the rows now are. GUI thread.
class ScrollAnchor
{
public:
    // Before the rows change; `top` is the view's topmost shown row, or -1.
    void take(const QAbstractItemView *view, const ListingAdapter *adapter, int top);
    bool isTaken() const { return !m_keys.isEmpty(); }
    // After the rows changed and the view laid them out.
    void restore(QAbstractItemView *view, const ListingAdapter *adapter);

    // Keeps the view's place across every republishing of the adapter's rows, and brings the
    // current row into view when the filter is emptied. `topRow` gives the view's topmost shown
    // row (or -1); `layOut` runs the view's pending item layout, which only the view may call.
    static void keepPlace(QAbstractItemView *view, ListingAdapter *adapter,
                          std::function<int()> topRow, std::function<void()> layOut);

    // Brings the current row into view, else the first selected one: the filter has just been
    // emptied and the rows the user was working with may lie anywhere.
    static void showCurrentRow(QAbstractItemView *view, const ListingAdapter *adapter);

private:
    QStringList m_keys;
    int m_top = 0;
    BrowserSortOrder m_sortOrder;
};
