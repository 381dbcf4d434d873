#pragma once

#include <QWidget>

class Clipboard;
class QAction;
class QListView;
class QStackedWidget;
class PlaceholderView;
class TransferListItemModel;
class TransferManager;

// The content of the "Transfers" window: every transfer, newest first, with "Clear Finished"
// and "Cancel All" above them, or the "No Transfers" placeholder while the list is empty. A
// failed row gives its whole message as its tooltip and in its menu, "Copy Error Message". The
// queue's failures count as seen once the window shows, while it is the active window and
// whenever it becomes so. GUI thread.
class TransfersView : public QWidget
{
    Q_OBJECT
public:
    // `clipboard` takes copied messages.
    TransfersView(TransferManager *transfers, Clipboard *clipboard, QWidget *parent = nullptr);

    QAction *clearFinishedAction() const { return m_clearFinished; }
    QAction *cancelAllAction() const { return m_cancelAll; }
    QListView *list() const { return m_list; }
    TransferListItemModel *rows() const { return m_rows; }
    // The placeholder on show, or null while the list is.
    PlaceholderView *placeholder() const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateState();
    void seeFailuresIfActive();
    void showRowMenu(const QPoint &at);

    TransferManager *m_transfers;
    Clipboard *m_clipboard;
    QAction *m_clearFinished;
    QAction *m_cancelAll;
    QStackedWidget *m_stack;
    PlaceholderView *m_placeholder;
    QListView *m_list;
    TransferListItemModel *m_rows;
};
