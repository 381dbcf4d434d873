/*
 * Presents the manager's transfers as a flat list in reverse order and turns their signals into
 * row updates. m_transfers holds shared ownership, while m_positions maps each transfer to its
 * index there, so a signal finds its row without a search. State changes go straight to
 * rowChanged(); progress collects in m_progressed until the timer runs showProgress().
 */
#include "ui/transfers/transferlistitemmodel.h"

#include "core/transfers/transfermanager.h"

TransferListItemModel::TransferListItemModel(TransferManager *manager, QObject *parent)
    : QAbstractListModel(parent), m_manager(manager)
{
    connect(manager, &TransferManager::transferAdded, this, &TransferListItemModel::add);
    connect(manager, &TransferManager::finishedCleared, this, &TransferListItemModel::reload);
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &TransferListItemModel::showProgress);
    reload();
}

int TransferListItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_transfers.size());
}

QVariant TransferListItemModel::data(const QModelIndex &index, int role) const
{
    const Transfer *shown = transfer(index);
    if (!shown || role != Qt::DisplayRole)
        return {};
    return shown->name();
}

Transfer *TransferListItemModel::transfer(const QModelIndex &index) const
{
    // A valid index may still lie past the end, which gives null; callers have to check for it.
    if (!index.isValid() || index.row() >= m_transfers.size())
        return nullptr;
    return m_transfers.at(m_transfers.size() - 1 - index.row()).get();
}

int TransferListItemModel::rowOf(const Transfer *transfer) const
{
    const auto position = m_positions.constFind(transfer);
    if (position == m_positions.constEnd())
        return -1;
    // With three transfers, position 0 is row 2 and position 2 is row 0.
    return int(m_transfers.size() - 1 - *position);
}

void TransferListItemModel::add(const std::shared_ptr<Transfer> &transfer)
{
    beginInsertRows({}, 0, 0);
    // The size before the append is the new transfer's index. Older positions stay as they are,
    // although every older row moves down by one, because rowOf() works from the current size.
    m_positions.insert(transfer.get(), m_transfers.size());
    m_transfers.append(transfer);
    endInsertRows();
    watch(transfer.get());
}

void TransferListItemModel::reload()
{
    beginResetModel();
    // Must come before the list is replaced: a transfer that stays in the queue would otherwise be
    // watched twice, and the old list may hold the last reference to one that doesn't.
    for (const auto &transfer : std::as_const(m_transfers))
        transfer->disconnect(this);
    m_progressed.clear();
    m_transfers = m_manager->transfers();
    m_positions.clear();
    for (qsizetype i = 0; i < m_transfers.size(); ++i)
        m_positions.insert(m_transfers.at(i).get(), i);
    endResetModel();
    for (const auto &transfer : std::as_const(m_transfers))
        watch(transfer.get());
}

void TransferListItemModel::watch(Transfer *transfer)
{
    connect(transfer, &Transfer::stateChanged, this, [this, transfer] { rowChanged(transfer); });
    const auto progressed = [this, transfer] {
        progressChanged(transfer);
    };
    connect(transfer, &Transfer::transferredBytesChanged, this, progressed);
    connect(transfer, &Transfer::totalBytesChanged, this, progressed);
    connect(transfer, &Transfer::speedChanged, this, progressed);
}

void TransferListItemModel::rowChanged(const Transfer *transfer)
{
    // The repaint shows the latest progress too, so a pending one for this transfer is dropped.
    m_progressed.remove(transfer);
    const int row = rowOf(transfer);
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void TransferListItemModel::progressChanged(const Transfer *transfer)
{
    m_progressed.insert(transfer);
    // A running timer is not restarted; otherwise a steady stream of changes would keep putting
    // the repaint off.
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void TransferListItemModel::showProgress()
{
    // The set is moved out first, because rowChanged() removes entries from m_progressed, which
    // must not happen to a set being iterated.
    const QSet<const Transfer *> progressed = std::exchange(m_progressed, {});
    for (const Transfer *transfer : progressed)
        rowChanged(transfer);
}
