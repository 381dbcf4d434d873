#include "ui/sidebar/sidebardelegate.h"

#include "ui/sidebar/sidebarmodel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>

namespace {

constexpr int kIconSize = 16;
constexpr int kSpacing = 6;
constexpr int kVerticalMargin = 3;

} // namespace

SidebarDelegate::SidebarDelegate(const SidebarModel *rows, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(rows)
{}

QFont SidebarDelegate::captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QStringList SidebarDelegate::errorLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < kErrorLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        if (lines.size() == kErrorLines - 1 && start + line.textLength() < text.size()) {
            // The last line shown: whatever is left, cut to fit.
            const QString rest = text.mid(start).simplified();
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(start, line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int SidebarDelegate::textWidth(const QStyleOptionViewItem &option) const
{
    int width = option.rect.width();
    if (const auto *view = qobject_cast<const QTreeView *>(option.widget))
        width = view->viewport()->width() - view->indentation();
    return width - kIconSize - kSpacing - 2 * kVerticalMargin;
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    switch (m_rows->rowKind(index)) {
    case SidebarModel::RowKind::Loading:
        return;
    case SidebarModel::RowKind::Error:
        break;
    default:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect rect =
        option.rect.adjusted(kVerticalMargin, kVerticalMargin, -kVerticalMargin, -kVerticalMargin);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(rect.left(), rect.top(), kIconSize, kIconSize));

    const QFont font = captionFont(option.font);
    const QFontMetrics metrics(font);
    const QRect textRect = rect.adjusted(kIconSize + kSpacing, 0, 0, 0);
    painter->save();
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    int y = textRect.top();
    for (const QString &line :
         errorLines(index.data(Qt::DisplayRole).toString(), font, textRect.width())) {
        painter->drawText(QRect(textRect.left(), y, textRect.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
    painter->restore();
}

void SidebarDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Account headers start with their symbol; without one the header would sit at the very edge.
    if (m_rows->rowKind(index) == SidebarModel::RowKind::FavoritesHeader)
        option->features |= QStyleOptionViewItem::HasDecoration;
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_rows->rowKind(index) != SidebarModel::RowKind::Error)
        return QStyledItemDelegate::sizeHint(option, index);
    const QFont font = captionFont(option.font);
    const int width = textWidth(option);
    const qsizetype lines =
        qMax<qsizetype>(1, errorLines(index.data(Qt::DisplayRole).toString(), font, width).size());
    const int height = int(lines) * QFontMetrics(font).height() + 2 * kVerticalMargin;
    return QSize(width, qMax(height, kIconSize + 2 * kVerticalMargin));
}
