/*
 * Draws one numbered step as a badge beside a column that holds the title and whatever content is
 * added below it. StepRow keeps the done flag that callers read, and hands each change to Badge,
 * whose own copy decides what is painted.
 */
#include "ui/onboarding/steprow.h"

#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kBadgeSize = 24;
}

class StepRow::Badge : public QWidget
{
public:
    Badge(int number, QWidget *parent) : QWidget(parent), m_number(number)
    {
        setFixedSize(kBadgeSize, kBadgeSize);
    }

    void setDone(bool done)
    {
        m_done = done;
        // Schedules a repaint; the new look appears when the event loop next delivers a paint
        // event.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_done ? StatusColor::kGreen : palette().color(QPalette::Highlight));
        painter.drawEllipse(rect());
        if (m_done) {
            // An inset of 6 on each side leaves 24 - 12 = 12 px for the checkmark. Returning here
            // keeps the number from being drawn over it.
            symbolIcon(Symbol::Checkmark, Qt::white).paint(&painter, rect().adjusted(6, 6, -6, -6));
            return;
        }
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done = false;
};

StepRow::StepRow(int number, const QString &title, QWidget *parent)
    : QWidget(parent), m_badge(new Badge(number, this)), m_title(new QLabel(title, this)),
      m_column(new QVBoxLayout)
{
    setTextStyle(m_title, TextStyle::Headline);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_column->addWidget(m_title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_badge, 0, Qt::AlignTop);
    row->addLayout(m_column, 1);
}

void StepRow::addContent(QWidget *widget)
{
    m_column->addWidget(widget);
}

void StepRow::addContent(QLayout *layout)
{
    m_column->addLayout(layout);
}

void StepRow::setDone(bool done)
{
    // An unchanged state stops here, so repeated calls from a refresh cost no repaint.
    if (m_done == done)
        return;
    m_done = done;
    m_badge->setDone(done);
}

QString StepRow::title() const
{
    return m_title->text();
}
