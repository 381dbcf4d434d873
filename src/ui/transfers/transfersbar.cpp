/*
 * Shows one active transfer at a time, with counts of active and failed ones beside it. When the
 * active transfers change, followFirstActive moves the connections to the transfer now first. That
 * transfer's byte and speed signals only start a one-shot timer, and its timeout reads the current
 * values in updateTransfer. Failures take a separate path through updateFailures. Nothing here
 * shows or hides the bar as a whole.
 */
#include "ui/transfers/transfersbar.h"

#include "core/transfers/transfermanager.h"
#include "ui/common/symbolicon.h"
#include "ui/transfers/transfertexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSide = 18;

QFont caption(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

// The child widgets are made without a parent. Adding them to the layouts below makes the bar
// their parent and owner.
TransfersBar::TransfersBar(TransferManager *transfers, QWidget *parent)
    : QWidget(parent), m_transfers(transfers), m_icon(new QLabel), m_name(new QLabel),
      m_progress(new QProgressBar), m_progressText(new QLabel), m_count(new QLabel),
      m_failureIcon(new QLabel), m_failures(new QLabel),
      m_showAll(new QPushButton(QStringLiteral("Show All")))
{
    // Painted like a tool bar, as the strip under the content.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_icon->setFixedSize(kIconSide, kIconSide);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(caption(font()));
    // Thousandths of the transfer, the same scale updateTransfer uses for its values.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(6);
    m_progress->setFixedWidth(160);
    m_progressText->setFont(caption(font()));
    m_progressText->setTextFormat(Qt::PlainText);
    m_progressText->setForegroundRole(QPalette::PlaceholderText);
    m_count->setFont(caption(font()));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    m_failureIcon->setFixedSize(kIconSide, kIconSide);
    m_failureIcon->setPixmap(
        symbolIcon(Symbol::ExclamationmarkCircle, TransferTexts::failureColor())
            .pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
    m_failures->setFont(caption(font()));
    m_showAll->setAutoDefault(false);
    m_showAll->setFont(caption(font()));

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_name);
    column->addWidget(m_progress);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    layout->addWidget(m_icon);
    layout->addLayout(column);
    layout->addWidget(m_progressText);
    layout->addWidget(m_failureIcon);
    layout->addWidget(m_failures);
    layout->addStretch();
    layout->addWidget(m_count);
    layout->addWidget(m_showAll);

    // One shot, so an idle transfer causes no wakeups. Each run of changes starts it anew.
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &TransfersBar::updateTransfer);
    connect(m_showAll, &QPushButton::clicked, this, &TransfersBar::showAllRequested);
    connect(transfers, &TransferManager::activeTransfersChanged, this,
            &TransfersBar::followFirstActive);
    connect(transfers, &TransferManager::unseenFailureCountChanged, this,
            &TransfersBar::updateFailures);
    followFirstActive();
    updateFailures();
}

// Zero takes the plural text, but the label is hidden then, so it isn't seen.
void TransfersBar::updateFailures()
{
    const int failed = m_transfers->unseenFailureCount();
    m_failures->setText(QString::number(failed) + (failed == 1
                                                       ? QStringLiteral(" transfer failed")
                                                       : QStringLiteral(" transfers failed")));
    m_failureIcon->setVisible(failed > 0);
    m_failures->setVisible(failed > 0);
}

void TransfersBar::followFirstActive()
{
    const int active = m_transfers->activeCount();
    m_count->setText(QString::number(active) + QStringLiteral(" transfers"));
    // Hidden below two, so the text needs no singular form.
    m_count->setVisible(active >= 2);

    // The bar doesn't own the transfer. m_shown is a QPointer, which turns null if the transfer is
    // destroyed elsewhere.
    Transfer *first = m_transfers->firstActiveTransfer().get();
    if (first == m_shown)
        return;
    // Drops every connection from the old transfer to this bar, the lambdas included, because they
    // were made with the bar as their context. Otherwise the old transfer would go on starting the
    // timer.
    if (m_shown)
        m_shown->disconnect(this);
    m_shown = first;
    if (first) {
        // The three signals can share a loop because their member pointers have one type.
        for (auto signal : {&Transfer::transferredBytesChanged, &Transfer::totalBytesChanged,
                            &Transfer::speedChanged})
            connect(first, signal, this, [this] {
                // A running timer isn't restarted, or a steady stream of changes would put the
                // update off forever. Changes at 0, 30 and 90 ms give one update at about 100 ms,
                // and one at 120 ms gives the next at about 220 ms.
                if (!m_progressTimer.isActive())
                    m_progressTimer.start();
            });
        m_icon->setPixmap(
            symbolIcon(TransferTexts::kindSymbol(*first), TransferTexts::kindColor(*first))
                .pixmap(QSize(kIconSide, kIconSide), devicePixelRatioF()));
        m_name->setText(first->name());
    }
    // A new transfer shows its progress at once instead of waiting for the timer.
    updateTransfer();
}

void TransfersBar::updateTransfer()
{
    // This call shows the latest values, so an update still pending would only repeat it.
    m_progressTimer.stop();
    // Only failures to tell of: no transfer to show.
    for (QWidget *part :
         {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_name),
          static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_progressText)})
        part->setVisible(m_shown);
    if (!m_shown) {
        m_name->clear();
        m_progressText->clear();
        m_progress->setValue(0);
        return;
    }
    // The cast cuts off the fraction, so 0.9996 gives 999 and the bar fills only at 1.0.
    m_progress->setValue(int(qBound(0.0, m_shown->fractionCompleted(), 1.0) * 1000));
    m_progressText->setText(TransferTexts::progressText(*m_shown));
}
