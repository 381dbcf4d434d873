#include "ui/browser/iconcelldelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kNamePaddingX = 5;
constexpr int kNamePaddingY = 1;
constexpr int kMaxLines = 2;

} // namespace

QPixmap IconCellDelegate::iconPixmap(const QIcon &icon, qreal devicePixelRatio) const
{
    // Themes ship 48 px images: scaling one down for every cell of every paint is most of a
    // grid's paint time, so each icon is scaled once.
    const auto key = std::make_pair(icon.cacheKey(), devicePixelRatio);
    const auto cached = m_pixmaps.constFind(key);
    if (cached != m_pixmaps.constEnd())
        return *cached;
    const QPixmap pixmap = icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatio);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

int IconCellDelegate::cellHeight(const QFontMetrics &metrics) const
{
    return kPadding + kIconSize + kSpacing + kMaxLines * metrics.height() + 2 * kNamePaddingY +
           kPadding;
}

QStringList IconCellDelegate::nameLines(const QString &name, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // Most names fit on one line; laying text out is what makes a grid slow to paint.
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    const auto layOut = [&](const QString &text) {
        QStringList lines;
        QTextLayout layout(text);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setFont(font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        return lines;
    };
    QStringList lines = layOut(name);
    if (lines.size() <= kMaxLines)
        return lines;
    // Too long: cut the middle away until what is left fits in two lines.
    for (int budget = kMaxLines * width; budget > 0; budget -= qMax(1, width / 8)) {
        lines = layOut(metrics.elidedText(name, Qt::ElideMiddle, budget));
        if (lines.size() <= kMaxLines)
            return lines;
    }
    return {metrics.elidedText(name, Qt::ElideMiddle, width)};
}

void IconCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect cell = opt.rect;
    const QRect iconRect(cell.left() + (cell.width() - kIconSize) / 2, cell.top() + kPadding,
                         kIconSize, kIconSize);
    const QPixmap icon = iconPixmap(opt.icon, painter->device()->devicePixelRatioF());
    const QSizeF iconSize = icon.deviceIndependentSize();
    painter->drawPixmap(QPointF(iconRect.center().x() + 1 - iconSize.width() / 2,
                                iconRect.center().y() + 1 - iconSize.height() / 2),
                        icon);

    const int textWidth = cell.width() - 2 * kNamePaddingX;
    const QStringList lines = nameLines(opt.text, opt.font, textWidth);
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, opt.fontMetrics.horizontalAdvance(line));
    const int lineHeight = opt.fontMetrics.height();
    QRect nameRect(0, 0, widest + 2 * kNamePaddingX,
                   int(lines.size()) * lineHeight + 2 * kNamePaddingY);
    nameRect.moveTop(iconRect.bottom() + 1 + kSpacing);
    nameRect.moveLeft(cell.left() + (cell.width() - nameRect.width()) / 2);

    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(opt.palette.color(group, QPalette::Highlight));
        painter->drawRoundedRect(QRectF(nameRect), 4, 4);
    }
    if (opt.state & QStyle::State_HasFocus && !selected) {
        painter->setPen(QPen(opt.palette.color(group, QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRoundedRect(QRectF(nameRect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    int top = nameRect.top() + kNamePaddingY;
    for (const QString &line : lines) {
        painter->drawText(QRect(cell.left(), top, cell.width(), lineHeight),
                          Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineHeight;
    }
    painter->restore();
}

QSize IconCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(m_cellWidth, cellHeight(option.fontMetrics));
}
