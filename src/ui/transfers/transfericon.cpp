/*
 * Paints one of a fixed set of round symbols, picked by its string name, as vector shapes that
 * scale to any rectangle. Apart from the outlined "slash.circle", each is a disc in the given
 * colour with a white glyph on top; a name without a branch leaves the plain disc.
 */
#include "ui/transfers/transfericon.h"

#include <QPainter>
#include <QPainterPath>

void paintTransferSymbol(QPainter &painter, const QRectF &rect, const QString &symbol,
                         const QColor &color)
{
    // The shapes below use a 24 by 24 grid, fitted as a centred square into the shorter side. A 48
    // by 20 rectangle gives side 20, a scale of 20/24 and 14 units free on the left and right.
    const qreal side = qMin(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);

    if (symbol == QLatin1String("slash.circle")) {
        painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QPointF(12, 12), 10, 10);
        painter.drawLine(QPointF(5, 19), QPointF(19, 5));
        painter.restore();
        // This symbol has no filled disc, so it leaves early and has to restore the painter
        // itself.
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(12, 12), 11, 11);
    QPen glyph(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(glyph);
    painter.setBrush(Qt::NoBrush);
    if (symbol == QLatin1String("arrow.down.circle.fill")) {
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 17));
        painter.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(12, 17), QPointF(16.5, 12.5)}));
    } else if (symbol == QLatin1String("arrow.up.circle.fill")) {
        painter.drawLine(QPointF(12, 17.5), QPointF(12, 7));
        painter.drawPolyline(QPolygonF({QPointF(7.5, 11.5), QPointF(12, 7), QPointF(16.5, 11.5)}));
    } else if (symbol == QLatin1String("checkmark.circle.fill")) {
        painter.drawPolyline(QPolygonF({QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)}));
    } else if (symbol == QLatin1String("exclamationmark.circle.fill")) {
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 13));
        // The round cap turns this single point into a dot as wide as the pen.
        painter.drawPoint(QPointF(12, 17));
    } else if (symbol == QLatin1String("xmark.circle.fill")) {
        painter.drawLine(QPointF(8, 8), QPointF(16, 16));
        painter.drawLine(QPointF(16, 8), QPointF(8, 16));
    }
    painter.restore();
}
