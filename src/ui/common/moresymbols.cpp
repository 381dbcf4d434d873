/*
 * Looks up a symbol's name in a table of small drawing functions and runs the match on the
 * caller's painter. Strokes use the pen the caller has set, and closed shapes take the caller's
 * brush, so they are outlines only when the painter comes without one. Coordinates lie on a
 * 24-unit grid centred on (12, 12), with y growing downwards; nothing here scales to the target
 * size. Drawings with solid parts switch to a plain fill through fillWith() and leave the
 * painter's pen and brush changed.
 */
#include "ui/common/moresymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter &, const QColor &)>;

// Switches from strokes to solid shapes. The old pen and brush are not kept, so a drawing has to
// stroke its outlines before this call.
void fillWith(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
}

// Draws a key lying flat, bow on the left and teeth downwards, turned by `angle` degrees about the
// grid's centre. The two translations move the pivot from the origin to (12, 12). Negative angles
// turn counter-clockwise: at -45 the bow's centre goes from (7, 12) to about (8.5, 15.5), lower
// left. save() and restore() keep the rotation from leaking into later drawing.
void key(QPainter &p, const QColor &, qreal angle)
{
    p.save();
    p.translate(12, 12);
    p.rotate(angle);
    p.translate(-12, -12);
    p.drawEllipse(QPointF(7, 12), 4, 4);
    p.drawLine(QPointF(11, 12), QPointF(21, 12));
    p.drawLine(QPointF(18, 12), QPointF(18, 15.5));
    p.drawLine(QPointF(15, 12), QPointF(15, 14.5));
    p.restore();
}

// The outline runs clockwise from the top centre: right shoulder, tip at (12, 21.5), left
// shoulder. closeSubpath() adds the last edge from (4, 5.5) back to the top, and the left side
// mirrors the right about x = 12.
QPainterPath shield()
{
    QPainterPath path;
    path.moveTo(12, 2.5);
    path.lineTo(20, 5.5);
    path.cubicTo(20, 13, 17, 18.5, 12, 21.5);
    path.cubicTo(7, 18.5, 4, 13, 4, 5.5);
    path.closeSubpath();
    return path;
}

// The table is built on the first call and kept for the life of the program. Every call returns
// the same hash, which lets drawMoreSymbol() compare iterators taken from two calls.
const QHash<QString, Drawing> &drawings()
{
    static const QHash<QString, Drawing> all{
        {QStringLiteral("star"),
         [](QPainter &p, const QColor &) {
             // Ten corners, 36 degrees apart, alternate between the outer radius 9.5 and the inner
             // 4.2. Starting at -90 degrees puts the first point on top: i = 0 gives (12, 3), i =
             // 1 about (14.5, 9.1).
             QPolygonF star;
             for (int i = 0; i < 10; ++i) {
                 const double radius = i % 2 ? 4.2 : 9.5;
                 const double angle = -M_PI / 2 + i * M_PI / 5;
                 star << QPointF(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
             }
             p.drawPolygon(star);
         }},
        {QStringLiteral("key"),
         [](QPainter &p, const QColor &c) {
             key(p, c, -45);
         }},
        {QStringLiteral("key.horizontal"),
         [](QPainter &p, const QColor &c) {
             key(p, c, 0);
         }},
        {QStringLiteral("number"),
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(10, 4), QPointF(8, 20));
             p.drawLine(QPointF(16, 4), QPointF(14, 20));
             p.drawLine(QPointF(4.5, 9), QPointF(20, 9));
             p.drawLine(QPointF(4, 15), QPointF(19.5, 15));
         }},
        {QStringLiteral("globe.europe.africa"),
         [](QPainter &p, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 9, 9);
             p.drawEllipse(QPointF(12, 12), 4, 9);
             p.drawLine(QPointF(3, 12), QPointF(21, 12));
         }},
        {QStringLiteral("arrow.up.arrow.down"),
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(8, 4), QPointF(8, 20));
             p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(8, 4), QPointF(12, 8)}));
             p.drawLine(QPointF(16, 4), QPointF(16, 20));
             p.drawPolyline(QPolygonF({QPointF(12, 16), QPointF(16, 20), QPointF(20, 16)}));
         }},
        {QStringLiteral("arrow.up.arrow.down.circle"),
         [](QPainter &p, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 10, 10);
             p.drawLine(QPointF(9, 7), QPointF(9, 17));
             p.drawPolyline(QPolygonF({QPointF(6.5, 9.5), QPointF(9, 7), QPointF(11.5, 9.5)}));
             p.drawLine(QPointF(15, 7), QPointF(15, 17));
             p.drawPolyline(QPolygonF({QPointF(12.5, 14.5), QPointF(15, 17), QPointF(17.5, 14.5)}));
         }},
        {QStringLiteral("arrow.left.arrow.right"),
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(4, 8), QPointF(20, 8));
             p.drawPolyline(QPolygonF({QPointF(16, 4), QPointF(20, 8), QPointF(16, 12)}));
             p.drawLine(QPointF(4, 16), QPointF(20, 16));
             p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(4, 16), QPointF(8, 20)}));
         }},
        {QStringLiteral("link"),
         [](QPainter &p, const QColor &) {
             // Two capsules, fully rounded because the radius 3.5 is half their height. Around the
             // moved origin they span -10 to 1 and -1 to 10, so they overlap by 2 units at the
             // centre and read as joined links.
             p.save();
             p.translate(12, 12);
             p.rotate(-45);
             p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
             p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
             p.restore();
         }},
        {QStringLiteral("keyboard"),
         [](QPainter &p, const QColor &c) {
             // The case is stroked before fillWith() drops the pen. Keys are 2 wide in steps of 3,
             // so a row spans 5 to 19, centred in the case; the rows start at 8.5 and 11.5, and
             // the space bar follows at 14.5.
             p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
             fillWith(p, c);
             for (int row = 0; row < 2; ++row) {
                 for (int column = 0; column < 5; ++column)
                     p.drawRect(QRectF(5 + 3 * column, 8.5 + 3 * row, 2, 1.8));
             }
             p.drawRect(QRectF(8, 14.5, 8, 1.8));
         }},
        {QStringLiteral("lock.shield"),
         [](QPainter &p, const QColor &c) {
             p.drawPath(shield());
             // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so
             // this is the upper half circle. Its ends at y = 9.5 meet the lock's body, filled
             // from y = 10.
             p.drawArc(QRectF(9.5, 7, 5, 5), 0, 180 * 16);
             fillWith(p, c);
             p.drawRoundedRect(QRectF(8.5, 10, 7, 6), 1, 1);
         }},
        {QStringLiteral("wrench.and.screwdriver"),
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(5, 19), QPointF(14, 10));
             // Sweeps 270 degrees from -45 to 225, leaving the bottom quarter of the circle open
             // as the jaw.
             p.drawArc(QRectF(12, 3, 9, 9), -45 * 16, 270 * 16);
             p.drawLine(QPointF(19, 19), QPointF(10, 10));
             p.drawLine(QPointF(8, 5), QPointF(5, 8));
         }},
        {QStringLiteral("info.circle.fill"),
         [](QPainter &p, const QColor &c) {
             fillWith(p, c);
             p.drawEllipse(QPointF(12, 12), 10, 10);
             // The sign stays white whatever `color` is, and needs a pen again after fillWith().
             // The round cap turns the single point into a dot 2.4 units wide.
             p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(12, 11), QPointF(12, 17));
             p.drawPoint(QPointF(12, 7));
         }},
        {QStringLiteral("arrow.up.right.square"),
         [](QPainter &p, const QColor &) {
             p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
             p.drawLine(QPointF(9, 15), QPointF(15.5, 8.5));
             p.drawPolyline(QPolygonF({QPointF(10, 8.5), QPointF(15.5, 8.5), QPointF(15.5, 14)}));
         }},
        {QStringLiteral("chevron.right"),
         [](QPainter &p, const QColor &) {
             p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
         }},
        {QStringLiteral("eye.slash"),
         [](QPainter &p, const QColor &) {
             // The curves only reach halfway to their control points: with ends at y = 12 and
             // controls at 3 and 21, the lids peak at 7.5 and 16.5, which leaves room for the
             // pupil from 9.2 to 14.8.
             QPainterPath eye;
             eye.moveTo(3, 12);
             eye.quadTo(12, 3, 21, 12);
             eye.quadTo(12, 21, 3, 12);
             p.drawPath(eye);
             p.drawEllipse(QPointF(12, 12), 2.8, 2.8);
             p.drawLine(QPointF(4, 20), QPointF(20, 4));
         }},
        {QStringLiteral("shippingbox"),
         [](QPainter &p, const QColor &) {
             p.drawPolygon(QPolygonF({QPointF(12, 3), QPointF(20.5, 7.5), QPointF(20.5, 16.5),
                                      QPointF(12, 21), QPointF(3.5, 16.5), QPointF(3.5, 7.5)}));
             // The three inner edges meet at (12, 12) and turn the hexagon into a box seen from
             // above a corner.
             p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(12, 12), QPointF(20.5, 7.5)}));
             p.drawLine(QPointF(12, 12), QPointF(12, 21));
         }},
        {QStringLiteral("person.crop.circle"),
         [](QPainter &p, const QColor &) {
             p.drawEllipse(QPointF(12, 12), 10, 10);
             p.drawEllipse(QPointF(12, 9.5), 3.5, 3.5);
             // Sweeps from 20 to 160 degrees, symmetric about the top, to form the shoulders.
             p.drawArc(QRectF(6, 14, 12, 9), 20 * 16, 140 * 16);
         }},
        {QStringLiteral("gearshape"),
         [](QPainter &p, const QColor &) {
             // Eight teeth, 45 degrees apart, reach from radius 6.5 to 9.5. Their inner ends lie
             // on the body's circle, so both radii of 6.5 have to change together.
             for (int i = 0; i < 8; ++i) {
                 const double angle = i * M_PI / 4;
                 p.drawLine(QPointF(12 + 6.5 * std::cos(angle), 12 + 6.5 * std::sin(angle)),
                            QPointF(12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle)));
             }
             p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
             p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
         }},
        {QStringLiteral("pencil"),
         [](QPainter &p, const QColor &) {
             p.drawPolygon(QPolygonF(
                 {QPointF(5, 19), QPointF(6, 15), QPointF(16, 5), QPointF(19, 8), QPointF(9, 18)}));
             // Both ends lie on the pencil's long edges (x + y = 21 and 27), so the band crosses
             // it exactly.
             p.drawLine(QPointF(14, 7), QPointF(17, 10));
         }},
        {QStringLiteral("minus"),
         [](QPainter &p, const QColor &) {
             p.drawLine(QPointF(5, 12), QPointF(19, 12));
         }},
    };
    return all;
}

} // namespace

// A name missing from the table returns false before the painter is touched, so the caller can
// still draw something else with it.
bool drawMoreSymbol(QPainter &painter, const QString &symbol, const QColor &color)
{
    const auto drawing = drawings().constFind(symbol);
    if (drawing == drawings().constEnd())
        return false;
    (*drawing)(painter, color);
    return true;
}
