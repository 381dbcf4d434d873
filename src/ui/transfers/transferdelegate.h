#pragma once

#include <QStyledItemDelegate>

class TransferListItemModel;

// Paints one transfer row: the state icon, the name with the status text beside it, the
// progress bar while running, the bucket and key elided in the middle, and while the transfer
// is active a cancel button, which a click on it presses. A failed row's tooltip is its whole
// message. GUI thread.
class TransferDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TransferDelegate(TransferListItemModel *model, QObject *parent = nullptr);

    // Where the cancel button sits in a row drawn into `row`.
    static QRect cancelButtonRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    TransferListItemModel *m_model;
};
