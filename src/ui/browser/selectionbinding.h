#pragma once

#include <QObject>

class ListingAdapter;
class QAbstractItemView;

// Keeps a listing view's selection and the browser's selected keys the same both ways. Only the
// user's selecting writes to the browser: while rows are republished the view's selection
// follows its keys, and afterwards it is set again from the browser, so keys hidden by a filter
// stay selected. GUI thread.
class SelectionBinding : public QObject
{
    Q_OBJECT
public:
    SelectionBinding(QAbstractItemView *view, ListingAdapter *adapter);

private:
    void showBrowserSelection();
    void viewSelectionChanged();

    QAbstractItemView *const m_view;
    ListingAdapter *const m_adapter;
    bool m_applying = false;
    bool m_republishing = false;
};
