#include "ui/browser/iconcelldelegate.h"

#include "ui/browser/listingadapter.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kNamePaddingX = 5;
constexpr int kNamePaddingY = 1;
constexpr int kMaxLines = 2;
constexpr int kMenuMarkRadius = 6;

} // namespace

// Copies of one QIcon share a cacheKey(), so equal icons meet in the hash. The pixel ratio is part
// of the key because a screen of another scale needs its own rendering.
QPixmap IconCellDelegate::iconPixmap(const QIcon &icon, qreal devicePixelRatio) const
{
    // Themes ship 48 px images: scaling one down for every cell of every paint is most of a
    // grid's paint time, so each icon is scaled once.
    const auto key = std::make_pair(icon.cacheKey(), devicePixelRatio);
    const auto cached = m_pixmaps.constFind(key);
    if (cached != m_pixmaps.constEnd())
        return *cached;
    // QIcon may return a pixmap smaller than asked for, but not a larger one; paint() therefore
    // centres by the real size.
    const QPixmap pixmap = icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatio);
    m_pixmaps.insert(key, pixmap);
    return pixmap;
}

int IconCellDelegate::cellHeight(const QFontMetrics &metrics) const
{
    // Room for two lines is reserved even when a name takes one, which keeps the cells equal. With
    // a line height of 16 this is 6 + 40 + 4 + 2 * 16 + 2 * 1 + 6 = 90.
    return kPadding + kIconSize + kSpacing + kMaxLines * metrics.height() + 2 * kNamePaddingY +
           kPadding;
}

QString IconCellDelegate::elidedKeepingExtension(const QString &name, const QFontMetrics &metrics,
                                                 int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    // A dot at position 0 is not taken for an extension, so ".profile" is cut as a whole, as is a
    // name without a dot (-1).
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = name.mid(dot);
        // With a width of 90 and an extension 24 wide, 66 are left for the stem. An extension
        // wider than the line makes this negative, and the plain cut below applies.
        const int room = width - metrics.horizontalAdvance(extension);
        // Only when a few characters of the stem can stay beside it.
        if (room >= metrics.horizontalAdvance(QStringLiteral("ab\u2026yz")))
            return metrics.elidedText(name.left(dot), Qt::ElideMiddle, room) + extension;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

QStringList IconCellDelegate::nameLines(const QString &name, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // Most names fit on one line; laying text out is what makes a grid slow to paint.
    if (metrics.horizontalAdvance(name) <= width)
        return {name};
    // The first line ends between words; a word too long for the line is broken where the line
    // ends, as file managers do, so the second line is used before anything is cut.
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    layout.endLayout();
    qsizetype end = first.textLength();
    // A word broken inside its extension breaks before the dot instead: "thumb_001" over ".png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (end > 0 && end < name.size() && !name.at(end - 1).isSpace() && !name.at(end).isSpace() &&
        dot > 0 && dot < end && !name.mid(dot, end - dot).contains(QLatin1Char(' ')) &&
        !name.left(dot).trimmed().isEmpty())
        end = dot;
    const QString head = name.left(end).trimmed();
    const QString rest = name.mid(end).trimmed();
    if (first.naturalTextWidth() > width || head.isEmpty() || rest.isEmpty())
        return {elidedKeepingExtension(name, metrics, width)};
    return {head, elidedKeepingExtension(rest, metrics, width)};
}

void IconCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    // The option is const, so a copy is filled with the text, icon and font of the index.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect cell = opt.rect;
    const QRect iconRect(cell.left() + (cell.width() - kIconSize) / 2, cell.top() + kPadding,
                         kIconSize, kIconSize);
    const QPixmap icon = iconPixmap(opt.icon, painter->device()->devicePixelRatioF());
    const QSizeF iconSize = icon.deviceIndependentSize();
    // QRect::center() rounds down for an even size: 40 px from 0 give 19, so the 1 brings it to
    // the true middle, 20.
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
    // QRect::bottom() is the last row inside the rectangle, hence the 1 before the spacing.
    nameRect.moveTop(iconRect.bottom() + 1 + kSpacing);
    nameRect.moveLeft(cell.left() + (cell.width() - nameRect.width()) / 2);

    // The view paints its cells with one painter, so pen, brush, font and render hints must be put
    // back at the end.
    painter->save();
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    if (!m_menuKey.isEmpty() && index.data(ListingAdapter::KeyRole).toString() == m_menuKey) {
        // Right click leaves the selection alone, so the cell the menu is about has its own mark.
        painter->setRenderHint(QPainter::Antialiasing);
        // The outline keeps the active colour even in an inactive window, unlike the pill and the
        // focus frame, which follow the group.
        painter->setPen(QPen(opt.palette.color(QPalette::Active, QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset 2 px at the sides; it ends 3 px below the name, so it is shorter around a one-line
        // name.
        const QRect marked(cell.left() + 2, cell.top() + 1, cell.width() - 4,
                           nameRect.bottom() + 3 - cell.top());
        painter->drawRoundedRect(QRectF(marked), kMenuMarkRadius, kMenuMarkRadius);
    }
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(opt.palette.color(group, QPalette::Highlight));
        painter->drawRoundedRect(QRectF(nameRect), 4, 4);
    }
    // The pill already shows where a selected cell is, so the dotted frame is for a focused,
    // unselected one. The half pixel puts the 1 px pen on pixel centres.
    if (opt.state & QStyle::State_HasFocus && !selected) {
        painter->setPen(QPen(opt.palette.color(group, QPalette::Highlight), 1, Qt::DotLine));
        painter->drawRoundedRect(QRectF(nameRect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    int top = nameRect.top() + kNamePaddingY;
    for (const QString &line : lines) {
        // Each line is centred in the full cell width, which matches nameRect because that is
        // centred in the cell too.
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
