/*
 * Paints the name cell from left to right and handles mouse events on its chevron. The style draws
 * the background, then the chevron or spinner, the icon and the name are placed one after another,
 * each starting from the right edge of the part before. Painting, clicks and tooltips all take the
 * chevron's place from chevronRect, so what is drawn and what reacts stay together. Which folders
 * are expanded or loading is read from the browser each time and not kept here.
 */
#include "ui/browser/namecelldelegate.h"

#include "ui/browser/listingadapter.h"
#include "ui/common/busyindicator.h"
#include "ui/model/browsermodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr int kLeftPadding = 4;

// The three points form an arrow to the right around the origin. Moved to the centre of the
// rectangle and turned by 90 degrees, its tip at (1.75, 0) comes to lie at (0, 1.75), pointing
// down.
void drawChevron(QPainter &painter, const QRectF &rect, bool expanded, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center());
    if (expanded)
        painter.rotate(90);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QPolygonF({QPointF(-1.75, -3.5), QPointF(1.75, 0), QPointF(-1.75, 3.5)}));
    painter.restore();
}

} // namespace

NameCellDelegate::NameCellDelegate(BrowserModel *browser, QObject *parent)
    : QStyledItemDelegate(parent), m_browser(browser)
{}

// In a cell starting at 0, a row of depth 2 has its chevron at 0 + 4 + 14 * 2 = 32, covering 32 to
// 43. The height is the whole cell's, so a click above or below the drawn arrow counts too. The
// table calls this as well, to keep double clicks there from opening a folder.
QRect NameCellDelegate::chevronRect(const QRect &cell, int depth)
{
    return QRect(cell.left() + kLeftPadding + kIndent * depth, cell.top(), kChevronWidth,
                 cell.height());
}

void NameCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // Name and icon are kept before the option is emptied for the style.
    const QString name = opt.text;
    const QIcon icon = opt.icon;
    // The style draws the row's background and selection; the cell's parts are drawn here.
    opt.text.clear();
    opt.icon = QIcon();
    // With the decoration feature set, the style would still reserve room for an icon.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    // A selection in an inactive window has its own colours, and the text must match the
    // background drawn by the style.
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text =
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.6);

    const int depth = index.data(ListingAdapter::DepthRole).toInt();
    const QString key = index.data(ListingAdapter::KeyRole).toString();
    const QRect chevron = chevronRect(opt.rect, depth);
    if (index.data(ListingAdapter::IsFolderRole).toBool()) {
        // Loading wins over expanded: a folder that is both shows the spinner in place of the
        // chevron.
        if (m_browser->loadingFolders().contains(key)) {
            const QRectF spinner(chevron.center().x() - 5.5, chevron.center().y() - 5.5, 11, 11);
            BusyIndicator::paint(*painter, spinner, BusyIndicator::frame(), secondary);
        } else {
            drawChevron(*painter, chevron, m_browser->expandedFolders().contains(key), secondary);
        }
    }

    // QRect::right() is the last pixel inside, hence the + 1. A chevron ending at 43 puts the icon
    // at 48. A file leaves the chevron's place empty, so its icon lines up with those of folders
    // of the same depth.
    const QRect iconRect(chevron.right() + 1 + kGap,
                         opt.rect.top() + (opt.rect.height() - kIconSize) / 2, kIconSize,
                         kIconSize);
    icon.paint(painter, iconRect);

    // With the icon covering 48 to 63 in a cell 320 wide, the name starts at 68 and has 319 - 63 -
    // 4 - 2 = 250 px, which leaves 2 px free at the right edge.
    const QRect textRect(iconRect.right() + 1 + kGap, opt.rect.top(),
                         opt.rect.right() - iconRect.right() - kGap - 2, opt.rect.height());
    // In a deeply nested row the indent can use up the whole cell.
    if (textRect.width() <= 0)
        return;
    painter->save();
    painter->setPen(text);
    painter->setFont(opt.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(name, Qt::ElideMiddle, textRect.width()));
    painter->restore();
}

QSize NameCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Keeps 3 px above and below the icon, so a row is at least 22 px high even with a small font.
    size.setHeight(qMax(size.height(), kIconSize + 6));
    return size;
}

// Returning true tells the view that the event is taken; false lets it select or open as usual.
// Left button events inside a folder's chevron are the ones taken here.
bool NameCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !index.data(ListingAdapter::IsFolderRole).toBool())
        return false;
    const int depth = index.data(ListingAdapter::DepthRole).toInt();
    if (!chevronRect(option.rect, depth).contains(mouse->position().toPoint()))
        return false;
    // The press unfolds or folds; the rest of the click must neither select nor open.
    if (type != QEvent::MouseButtonRelease) {
        // After the view has finished with this event: the rows change under the toggle.
        if (const auto *adapter = qobject_cast<const ListingAdapter *>(model)) {
            // The item is copied into the call, as the row number may mean another row by the time
            // it runs. With the browser as context, the call is dropped if the browser is
            // destroyed first.
            QMetaObject::invokeMethod(
                m_browser,
                [browser = m_browser, item = adapter->itemAt(index.row())] {
                    browser->toggleExpanded(item);
                },
                Qt::QueuedConnection);
        }
    }
    return true;
}

bool NameCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.data(ListingAdapter::IsFolderRole).toBool()) {
        const QRect chevron =
            chevronRect(option.rect, index.data(ListingAdapter::DepthRole).toInt());
        if (chevron.contains(event->pos())) {
            const bool expanded = m_browser->expandedFolders().contains(
                index.data(ListingAdapter::KeyRole).toString());
            // The rectangle makes the tooltip go away once the pointer leaves the chevron.
            QToolTip::showText(event->globalPos(),
                               expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                               view->viewport(), chevron);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
