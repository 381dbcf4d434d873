#pragma once

#include <QBasicTimer>
#include <QWidget>

class QPainter;

// A small spinning indicator for work of unknown length (a listing, a test, a count). Animates
// only while it is visible. Delegates draw the same figure with paint(), stepping `frame()`.
// GUI thread.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 16);

    QSize sizeHint() const override;

    // Draws the indicator into `rect` at animation frame `frame` (0 to kFrames - 1).
    static void paint(QPainter &painter, const QRectF &rect, int frame, const QColor &color);
    // The frame every indicator shows now, so indicators drawn by delegates turn together.
    static int frame();
    static constexpr int kFrames = 12;
    static constexpr int kFrameMilliseconds = 80;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_diameter;
    QBasicTimer m_timer;
};
