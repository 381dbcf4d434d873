/*
 * Translates between view rows and browser keys in both directions. A change in the view goes
 * through viewSelectionChanged() to setSelection(); a change in the browser goes through
 * showBrowserSelection() to the selection model. Two flags break the loop: m_applying marks the
 * binding's own writes to the view, m_republishing the time in which the adapter's rows are in
 * flux.
 */
#include "ui/browser/selectionbinding.h"

#include "ui/browser/listingadapter.h"
#include "ui/model/browsermodel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

// The view must already have its model, because the connection is to the selection model it has
// now. The binding is the view's child and ends with it.
SelectionBinding::SelectionBinding(QAbstractItemView *view, ListingAdapter *adapter)
    : QObject(view), m_view(view), m_adapter(adapter)
{
    BrowserModel *browser = adapter->browser();
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectionBinding::viewSelectionChanged);
    connect(browser, &BrowserModel::selectionChanged, this,
            &SelectionBinding::showBrowserSelection);
    // Between these two signals the view may drop or move selected rows by itself; the flag keeps
    // that from being written to the browser as the user's choice.
    const auto begin = [this] {
        m_republishing = true;
    };
    const auto end = [this] {
        m_republishing = false;
        showBrowserSelection();
    };
    connect(adapter, &QAbstractItemModel::layoutAboutToBeChanged, this, begin);
    connect(adapter, &QAbstractItemModel::layoutChanged, this, end);
    connect(adapter, &QAbstractItemModel::modelAboutToBeReset, this, begin);
    connect(adapter, &QAbstractItemModel::modelReset, this, end);
    showBrowserSelection();
}

void SelectionBinding::showBrowserSelection()
{
    const QSet<QString> &keys = m_adapter->browser()->selection();
    QList<int> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys) {
        const int row = m_adapter->rowOfKey(key);
        // A negative row means the key is not listed now; it stays in the browser's selection.
        if (row >= 0)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = m_adapter->columnCount() - 1;
    // Joins neighbouring rows into one range each: rows 2, 3, 4 and 7 become 2 to 4 and 7. This
    // needs the sort above, since a QSet has no order.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        selection.select(m_adapter->index(rows.at(i), 0), m_adapter->index(rows.at(j), lastColumn));
        i = j + 1;
    }
    QItemSelectionModel *model = m_view->selectionModel();
    if (model->selection() == selection)
        return;
    // select() emits selectionChanged before it returns, so the flag has to surround the call.
    m_applying = true;
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    m_applying = false;
}

void SelectionBinding::viewSelectionChanged(const QItemSelection &selected,
                                            const QItemSelection &deselected)
{
    if (m_applying || m_republishing)
        return;
    // Only the rows the user touched change: selected keys a filter hides stay selected.
    QSet<QString> keys = m_adapter->browser()->selection();
    for (const QItemSelectionRange &range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            keys.remove(m_adapter->keyAt(row));
    for (const QItemSelectionRange &range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            keys.insert(m_adapter->keyAt(row));
    m_adapter->browser()->setSelection(keys);
}
