/*
 * Puts a toolbar over a stack that shows either the list of transfers or a placeholder. The
 * queue's signals drive updateState, which picks the page and enables the two actions, while the
 * rows update themselves through their own model. A second path marks failures as seen: on
 * showing, and when the window becomes active or a failure arrives while it is active.
 */
#include "ui/transfers/transfersview.h"

#include "core/transfers/transfermanager.h"
#include "ui/common/placeholderview.h"
#include "ui/model/clipboard.h"
#include "ui/transfers/transferdelegate.h"
#include "ui/transfers/transferlistitemmodel.h"

#include <QAction>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

TransfersView::TransfersView(TransferManager *transfers, Clipboard *clipboard, QWidget *parent)
    : QWidget(parent), m_transfers(transfers), m_clipboard(clipboard),
      m_clearFinished(new QAction(this)), m_cancelAll(new QAction(this)),
      m_stack(new QStackedWidget),
      m_placeholder(new PlaceholderView(Symbol::ArrowUpArrowDownCircle,
                                        QStringLiteral("No Transfers"),
                                        QStringLiteral("Uploads and downloads will appear here."))),
      m_list(new QListView), m_rows(new TransferListItemModel(transfers, this))
{
    m_clearFinished->setText(QStringLiteral("Clear Finished"));
    m_cancelAll->setText(QStringLiteral("Cancel All"));
    connect(m_clearFinished, &QAction::triggered, transfers, &TransferManager::clearFinished);
    connect(m_cancelAll, &QAction::triggered, transfers, &TransferManager::cancelAll);

    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The expanding spacer pushes the actions to the right end of the toolbar.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    toolbar->addAction(m_clearFinished);
    toolbar->addAction(m_cancelAll);

    m_list->setModel(m_rows);
    m_list->setItemDelegate(new TransferDelegate(m_rows, m_list));
    // The list measures one row and uses that size for all. This holds only while
    // TransferDelegate::sizeHint gives each row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &TransfersView::showRowMenu);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_stack, 1);

    // Both signals are needed, since updateState compares the full count with the active one and
    // either can change alone.
    connect(transfers, &TransferManager::transfersChanged, this, &TransfersView::updateState);
    connect(transfers, &TransferManager::activeTransfersChanged, this, &TransfersView::updateState);
    connect(transfers, &TransferManager::unseenFailureCountChanged, this,
            &TransfersView::seeFailuresIfActive);
    updateState();
}

void TransfersView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing is enough here, even if the window isn't active yet.
    m_transfers->markFailuresSeen();
}

void TransfersView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // This event comes on losing activation too. The check in seeFailuresIfActive sorts that out.
    if (event->type() == QEvent::ActivationChange)
        seeFailuresIfActive();
}

void TransfersView::seeFailuresIfActive()
{
    // Failures that arrive while the user looks at this window are seen here.
    if (isVisible() && isActiveWindow() && m_transfers->unseenFailureCount() > 0)
        m_transfers->markFailuresSeen();
}

// Only a failed row has a menu. Empty space below the rows gives no transfer and so none either.
void TransfersView::showRowMenu(const QPoint &at)
{
    const Transfer *transfer = m_rows->transfer(m_list->indexAt(at));
    if (!transfer || transfer->state().phase != TransferState::Phase::Failed)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copied now, because the transfer may be cleared from the list while the menu is open.
    const QString message = transfer->state().failureMessage;
    menu->addAction(QStringLiteral("Copy Error Message"), this,
                    [this, message] { m_clipboard->setText(message); });
    menu->popup(m_list->viewport()->mapToGlobal(at));
}

// Null while the list is the page shown, so the result also tells whether the view is empty.
PlaceholderView *TransfersView::placeholder() const
{
    return m_stack->currentWidget() == m_placeholder ? m_placeholder : nullptr;
}

void TransfersView::updateState()
{
    const int all = int(m_transfers->transfers().size());
    const int active = m_transfers->activeCount();
    m_stack->setCurrentWidget(all == 0 ? static_cast<QWidget *>(m_placeholder) : m_list);
    // More transfers than active ones means some have ended. With 5 in all and 2 active both
    // actions are enabled; with 5 of 5 active there is nothing to clear.
    m_clearFinished->setEnabled(all > active);
    m_cancelAll->setEnabled(active > 0);
}
