/*
 * Draws a ring of fading spokes whose position comes from the wall clock, not from a counter. The
 * timer only requests repaints: showEvent() starts it, hideEvent() stops it, and paintEvent() asks
 * frame() which spoke leads at that moment. A late or skipped tick therefore drops a step but
 * never slows the turn.
 */
#include "ui/common/busyindicator.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <cmath>

BusyIndicator::BusyIndicator(QWidget *parent, int diameter) : QWidget(parent), m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize BusyIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusyIndicator::paint(QPainter &painter, const QRectF &rect, int frame, const QColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const double outer = side / 2;
    const double inner = outer * 0.45;
    // For a side of 16 the spokes run outward from radius 3.6 and are about 1.8 wide; the floor of
    // 1.5 keeps small ones visible.
    const double width = std::max(1.5, side / 9);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int spoke = 0; spoke < kFrames; ++spoke) {
        // The spoke at `frame` is darkest; those behind it fade out.
        const int age = (frame - spoke + kFrames) % kFrames;
        QColor shade = color;
        // At frame 0, spoke 0 has age 0 and full opacity, spoke 11 has age 1 and about 93%, and
        // spoke 1 has age 11 and 20%.
        shade.setAlphaF(color.alphaF() * (1.0 - 0.8 * age / (kFrames - 1)));
        QPen pen(shade, width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // The quarter turn puts spoke 0 at the top; as y grows downwards, rising numbers go
        // clockwise.
        const double angle = 2 * M_PI * spoke / kFrames - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap adds half the pen width, so the line ends that much earlier to stay within
        // the circle.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - width / 2));
    }
    painter.restore();
}

int BusyIndicator::frame()
{
    // 12 frames of 80 ms make one turn in 960 ms.
    return static_cast<int>((QDateTime::currentMSecsSinceEpoch() / kFrameMilliseconds) % kFrames);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF square((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0, m_diameter,
                        m_diameter);
    paint(painter, square, frame(), palette().color(QPalette::WindowText));
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_timer.start(kFrameMilliseconds, this);
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        update();
    else
        QWidget::timerEvent(event);
}
