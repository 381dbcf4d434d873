/*
 * Adjusts each row's style option before the style draws it, and paints only loading and error
 * rows by hand. Measuring and painting have to agree: the spacing sizeHint() adds to a section
 * header is what initStyleOption() takes off the top of its rectangle, and an error row's height
 * is counted with the same font, text rectangle and line breaking that paintError() uses. Row
 * kinds come from SidebarItemModel, so the view's indexes must be that model's own; it takes a
 * foreign index for an account header.
 */
#include "ui/sidebar/sidebardelegate.h"

#include "ui/common/busyindicator.h"
#include "ui/sidebar/sidebaritemmodel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTreeView>

namespace {

constexpr int kVerticalMargin = 3;

// An option without a widget, as in a measurement outside a view, falls back to the application's
// style.
const QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

SidebarDelegate::SidebarDelegate(const SidebarItemModel *rows, QObject *parent)
    : QStyledItemDelegate(parent), m_rows(rows)
{}

QFont SidebarDelegate::captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

// Breaks the text with QTextLayout and returns strings, so that sizeHint() can count the lines and
// paintError() can draw them. A width of zero or less gives no lines.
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
        // With 100 characters and lines of 40, 35 and 20, the third starts at 75 and ends at 95,
        // short of the end, so everything from 75 on is joined into one line and elided. A text
        // that ends within the third line is kept whole.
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

// The validity test is needed because rowKind() answers AccountHeader for an invalid index.
bool SidebarDelegate::isHeader(const QModelIndex &index) const
{
    const SidebarItemModel::RowKind kind = m_rows->rowKind(index);
    return index.isValid() && !index.parent().isValid() &&
           (kind == SidebarItemModel::RowKind::AccountHeader ||
            kind == SidebarItemModel::RowKind::FavoritesHeader);
}

void SidebarDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const SidebarItemModel::RowKind kind = m_rows->rowKind(index);
    // Rows without a symbol of their own keep its slot: the "Favorites" title lines up with the
    // account names, and the busy indicator takes the loading row's.
    if (kind == SidebarItemModel::RowKind::FavoritesHeader ||
        kind == SidebarItemModel::RowKind::Loading)
        option->features |= QStyleOptionViewItem::HasDecoration;
    if (!isHeader(index))
        return;
    // The space is left above the header's content; sizeHint() makes the row taller by the same
    // amount.
    if (index.row() > 0)
        option->rect.setTop(option->rect.top() + kSectionSpacing);
    // Asks the style where the symbol would go and shifts the whole row by the difference. With
    // the row starting at 20 and the symbol at 23, the left edge moves to 20 + 10 - 23 = 7, which
    // puts the symbol at 10 whatever the style's margin or the view's indentation.
    const int symbolLeft =
        styleOf(*option)
            ->subElementRect(QStyle::SE_ItemViewItemDecoration, option, option->widget)
            .left();
    option->rect.setLeft(option->rect.left() + kLeadingInset - symbolLeft);
}

// Shared by sizeHint() and paintError(), so the text wraps at the same width when it is measured
// and when it is drawn.
QRect SidebarDelegate::errorTextRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = styleOf(option);
    // The style insets every row's text by this much on both sides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget)
        .adjusted(margin, kVerticalMargin, -margin, -kVerticalMargin);
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    switch (m_rows->rowKind(index)) {
    case SidebarItemModel::RowKind::Loading:
    case SidebarItemModel::RowKind::Error: {
        // The two painters below expect a finished option. The default case passes the raw one,
        // since the base class calls initStyleOption() itself; doing it twice would add a header's
        // spacing twice.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (m_rows->rowKind(index) == SidebarItemModel::RowKind::Loading)
            paintLoading(painter, opt);
        else
            paintError(painter, opt);
        return;
    }
    default:
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
}

void SidebarDelegate::paintLoading(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const QStyle *style = styleOf(option);
    // The style draws background and text first, with the symbol slot left blank; drawn in the
    // other order, the background could cover the indicator.
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, option.widget);
    const QRect slot =
        style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, option.widget);
    BusyIndicator::paint(*painter, slot, BusyIndicator::frame(),
                         option.palette.color(QPalette::Text));
}

void SidebarDelegate::paintError(QPainter *painter, const QStyleOptionViewItem &option) const
{
    const QStyle *style = styleOf(option);
    const QFont font = captionFont(option.font);
    const QFontMetrics metrics(font);
    const QRect textRect = errorTextRect(option);
    // The symbol stands beside the first line, not in the middle of three.
    QRect symbol = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, option.widget);
    // Centres the symbol on the first line: with the text at 3, a line height of 14 and a symbol
    // of 16, its top is 3 + (14 - 16) / 2 = 2.
    symbol.moveTop(textRect.top() + (metrics.height() - symbol.height()) / 2);
    option.icon.paint(painter, symbol);

    painter->save();
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    int y = textRect.top();
    for (const QString &line : errorLines(option.text, font, textRect.width())) {
        painter->drawText(QRect(textRect.left(), y, textRect.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
    painter->restore();
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SidebarItemModel::RowKind kind = m_rows->rowKind(index);
    if (kind != SidebarItemModel::RowKind::Error) {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (isHeader(index) && index.row() > 0)
            size.rheight() += kSectionSpacing;
        return size;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The list asks without a width; an error row spans the viewport less its indentation.
    int width = opt.rect.width();
    if (const auto *view = qobject_cast<const QTreeView *>(option.widget))
        width = view->viewport()->width() - view->indentation();
    const QFont font = captionFont(option.font);
    const QFontMetrics metrics(font);
    // The height is provisional, room for the most lines allowed; only the width of the resulting
    // text rectangle is used.
    opt.rect = QRect(0, 0, width, metrics.height() * kErrorLines + 2 * kVerticalMargin);
    const QRect textRect = errorTextRect(opt);
    // A view too narrow for any text gives no lines, yet the row keeps the height of one.
    const qsizetype lines = qMax<qsizetype>(1, errorLines(opt.text, font, textRect.width()).size());
    const int height = int(lines) * metrics.height() + 2 * kVerticalMargin;
    // The symbol sets the least height: one line of 14 needs 20 with margins, but a symbol of 16
    // needs 22. Three such lines give 48.
    return QSize(width, qMax(height, opt.decorationSize.height() + 2 * kVerticalMargin));
}
