/*
 * Paints transfer rows from the Transfer objects behind them and handles the cancel button and
 * tooltips. The button is not a widget: paint draws it, and editorEvent and helpEvent test the
 * mouse position against the same cancelButtonRect, so what is seen and what reacts stay in one
 * place. The delegate keeps no state per row. The vertical layout in paint must fit the height
 * that sizeHint gives, so a change to one needs the other checked.
 */
#include "ui/transfers/transferdelegate.h"

#include "core/transfers/transfer.h"
#include "ui/common/plaintext.h"
#include "ui/common/symbolicon.h"
#include "ui/transfers/transferlistitemmodel.h"
#include "ui/transfers/transfertexts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QToolTip>

namespace {

constexpr int kMargin = 8;
constexpr int kSpacing = 10;
constexpr int kIconColumn = 24;
constexpr int kCancelSide = 16;
constexpr int kLineGap = 3;
constexpr int kProgressHeight = 6;

// Font for the status text, scaled from the row's own: 10 pt gives 8.5 pt.
QFont captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// Smaller still, for the detail line: 10 pt gives 7.8 pt. sizeHint and paint must both measure
// with it.
QFont caption2Font(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.78);
    return font;
}

// Thins the palette's text color instead of naming a gray, so it suits light and dark palettes
// alike.
QColor faded(const QPalette &palette, qreal alpha)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

TransferDelegate::TransferDelegate(TransferListItemModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{}

QRect TransferDelegate::cancelButtonRect(const QRect &row)
{
    // The + 1 is there because QRect::right() is the last pixel inside the row. For a row at 0,0
    // of 300 by 50, right() is 299, so the button starts at 276 and covers 276 to 291, leaving 8
    // pixels of margin. Vertically it covers 16 to 31.
    return QRect(row.right() - kMargin - kCancelSide + 1, row.center().y() - kCancelSide / 2,
                 kCancelSide, kCancelSide);
}

QSize TransferDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // One height for every row, progress bar or not, so the list can take uniform rows.
    const int height = kLineGap + QFontMetrics(option.font).height() + kLineGap + kProgressHeight +
                       kLineGap + QFontMetrics(caption2Font(option.font)).height() + kLineGap;
    // The width of 0 lets long names elide instead of widening the list. With font heights of 16
    // and 13 the height is 47 + 6 = 53.
    return QSize(0, height + 2 * kLineGap);
}

void TransferDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const Transfer *transfer = m_model->transfer(index);
    if (!transfer)
        return;
    const QPalette &palette = option.palette;
    const QRect row = option.rect;
    const bool active = transfer->state().isActive();
    const bool running = transfer->state().phase == TransferState::Phase::Running;

    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(row, palette.color(QPalette::AlternateBase));

    const QRectF iconRect(row.left() + kMargin, row.center().y() - 10, kIconColumn, 20);
    symbolIcon(TransferTexts::stateSymbol(*transfer), TransferTexts::stateColor(*transfer))
        .paint(painter, iconRect.toRect());

    const int left = row.left() + kMargin + kIconColumn + kSpacing;
    // An active row ends its text before the button. In a row 300 wide that is at 266, against 291
    // once the transfer has ended, so the text gains room.
    const int right = active ? cancelButtonRect(row).left() - kSpacing : row.right() - kMargin;
    const QFont caption = captionFont(option.font);
    const QFont caption2 = caption2Font(option.font);
    const QFontMetrics nameMetrics(option.font);
    const QFontMetrics captionMetrics(caption);
    const QFontMetrics detailMetrics(caption2);

    const int nameHeight = nameMetrics.height();
    const int blockHeight =
        nameHeight + kLineGap + kProgressHeight + kLineGap + detailMetrics.height();
    // Centers the block of name, bar and detail. With font heights of 16 and 13 the block is 41
    // high, and in a row of 53 it starts 6 below the top.
    int y = row.top() + (row.height() - blockHeight) / 2;

    const QString status = TransferTexts::statusText(*transfer);
    // A pixel or two to spare: an exact width may elide after rounding.
    const int statusWidth = qMin(captionMetrics.horizontalAdvance(status) + 2, (right - left) / 2);
    painter->setFont(caption);
    painter->setPen(faded(palette, 0.6));
    painter->drawText(QRect(right - statusWidth, y, statusWidth, nameHeight),
                      Qt::AlignRight | Qt::AlignVCenter,
                      captionMetrics.elidedText(status, Qt::ElideRight, statusWidth));
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    const int nameWidth = right - left - statusWidth - kSpacing;
    painter->drawText(QRect(left, y, nameWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(transfer->name(), Qt::ElideRight, nameWidth));
    y += nameHeight + kLineGap;

    if (running) {
        QStyleOptionProgressBar bar;
        bar.rect = QRect(left, y, right - left, kProgressHeight);
        bar.palette = palette;
        bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
        bar.minimum = 0;
        bar.maximum = 1000;
        // Clamped before scaling, so a fraction outside 0 to 1 can't leave the bar's range: 0.375
        // gives 375 and 1.2 gives 1000.
        bar.progress = int(qBound(0.0, transfer->fractionCompleted(), 1.0) * 1000);
        bar.textVisible = false;
        const QWidget *widget = option.widget;
        // An option may come without a widget, in which case the application's style draws the
        // bar.
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
    }
    // Advances even when no bar was drawn, so the detail line doesn't jump when a transfer starts
    // or stops running.
    y += kProgressHeight + kLineGap;

    painter->setFont(caption2);
    painter->setPen(faded(palette, 0.45));
    painter->drawText(QRect(left, y, right - left, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(transfer->detail(), Qt::ElideMiddle, right - left));

    if (active)
        symbolIcon(Symbol::XMarkCircle, faded(palette, 0.45)).paint(painter, cancelButtonRect(row));
    painter->restore();
}

bool TransferDelegate::editorEvent(QEvent *event, QAbstractItemModel *,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // This test must come first, since it is what makes the cast to QMouseEvent below valid.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    Transfer *transfer = m_model->transfer(index);
    // The state is read again at the click, as the transfer may have ended since the row was
    // painted. Returning false leaves the event to the view.
    if (mouse->button() != Qt::LeftButton || !transfer || !transfer->state().isActive() ||
        !cancelButtonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    transfer->cancel();
    return true;
}

// The button is tested before the failure message, so its tooltip wins over the row's. Rows with
// nothing to tell hide a tooltip left by another row. Each path returns true, which keeps the base
// class from showing one of its own.
bool TransferDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const Transfer *transfer = m_model->transfer(index);
    if (event->type() == QEvent::ToolTip && transfer) {
        if (transfer->state().isActive() && cancelButtonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Cancel"), view);
            return true;
        }
        // The status line has room for a few words of it.
        if (transfer->state().phase == TransferState::Phase::Failed) {
            QToolTip::showText(event->globalPos(), plainToolTip(transfer->state().failureMessage),
                               view);
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}
