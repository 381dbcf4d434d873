#pragma once

#include <QObject>

class ListingAdapter;
class QAbstractItemView;
class QItemSelection;

// Keeps a listing view's selection and the browser's selected keys the same both ways. Only the
// user's selecting writes to the browser, and only for the rows it selected or deselected: keys
// hidden by a filter stay selected through clicks. While rows are republished the view's
// selection follows its keys, and afterwards it is set again from the browser. GUI thread.
class SelectionBinding : public QObject
{
    Q_OBJECT
public:
    SelectionBinding(QAbstractItemView *view, ListingAdapter *adapter);

private:
    void showBrowserSelection();
    void viewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

    QAbstractItemView *const m_view;
    ListingAdapter *const m_adapter;
    bool m_applying = false;
    bool m_republishing = false;
};
