#pragma once

#include <QWidget>

class QAction;
class QListView;
class QStackedWidget;
class PlaceholderView;
class TransferListItemModel;
class TransferManager;

// The content of the "Transfers" window: every transfer, newest first, with "Clear Finished"
// and "Cancel All" above them, or the "No Transfers" placeholder while the list is empty.
// GUI thread.
class TransfersView : public QWidget
{
    Q_OBJECT
public:
    explicit TransfersView(TransferManager *transfers, QWidget *parent = nullptr);

    QAction *clearFinishedAction() const { return m_clearFinished; }
    QAction *cancelAllAction() const { return m_cancelAll; }
    QListView *list() const { return m_list; }
    TransferListItemModel *rows() const { return m_rows; }
    // The placeholder on show, or null while the list is.
    PlaceholderView *placeholder() const;

private:
    void updateState();

    TransferManager *m_transfers;
    QAction *m_clearFinished;
    QAction *m_cancelAll;
    QStackedWidget *m_stack;
    PlaceholderView *m_placeholder;
    QListView *m_list;
    TransferListItemModel *m_rows;
};
