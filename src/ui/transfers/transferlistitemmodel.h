#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <chrono>

#include <memory>

class Transfer;
class TransferManager;

// The transfers window's rows over the queue's list, newest first. It follows the queue's own
// change signals (an added transfer is one inserted row, a cleared list one reset) and each
// transfer's changes (one changed row), so no change walks the list. A state change shows at
// once; progress, which may arrive thousands of times a second, is gathered and shown at most
// every kProgressInterval, so the list repaints a few times a second however fast it comes.
// GUI thread.
class TransferListItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    explicit TransferListItemModel(TransferManager *manager, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // The name as display text; everything else the delegate reads from transfer().
    QVariant data(const QModelIndex &index, int role) const override;

    Transfer *transfer(const QModelIndex &index) const;
    int rowOf(const Transfer *transfer) const;

private:
    void add(const std::shared_ptr<Transfer> &transfer);
    void reload();
    void watch(Transfer *transfer);
    void rowChanged(const Transfer *transfer);
    void progressChanged(const Transfer *transfer);
    void showProgress();

    TransferManager *m_manager;
    // In the queue's order; row r shows m_transfers[size - 1 - r].
    QList<std::shared_ptr<Transfer>> m_transfers;
    QHash<const Transfer *, qsizetype> m_positions;
    QSet<const Transfer *> m_progressed;
    QTimer m_progressTimer;
};
