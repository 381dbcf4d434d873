/*
 * Strokes a rounded highlight-coloured outline across the given width, not just the option's cell.
 */
#include "ui/common/menurowmark.h"

#include <QPainter>
#include <QStyleOptionViewItem>

void paintMenuRowMark(QPainter *painter, const QStyleOptionViewItem &option, int width)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    const QRect row(0, option.rect.top(), width, option.rect.height());
    // Inset by half the 2-pixel pen, so the stroke stays inside the row.
    painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 3, 3);
    painter->restore();
}
