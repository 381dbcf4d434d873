/*
 * Keeps the listings in a stacked child widget and places two overlays above it by hand: the
 * status widget and the drop border. The overlays are in no layout, so placeOverlays() has to run
 * on a resize, on a new status and when a drag enters. The content of a drag is tested again at
 * enter, move and drop.
 */
#include "ui/browser/listingarea.h"

#include "ui/model/filedrop.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class DropHighlight final : public QWidget
{
public:
    explicit DropHighlight(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background of its own, the listing stays visible inside the border.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 3);
        painter.setPen(pen);
        // The 3 px pen reaches 1.5 px to either side of its path, so an inset of 3.5 leaves 2 px
        // free at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5), 8, 8);
    }
};

bool carriesLocalFiles(const QMimeData *data)
{
    return data && data->hasUrls() && FileDrop::accepts(data->urls());
}

} // namespace

ListingArea::ListingArea(QWidget *parent)
    : QWidget(parent), m_listings(new QWidget(this)), m_stack(new QStackedLayout(m_listings)),
      m_highlight(new DropHighlight(this))
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listings);
    m_highlight->hide();
}

void ListingArea::addListing(QWidget *listing)
{
    m_stack->addWidget(listing);
}

void ListingArea::showListing(QWidget *listing)
{
    m_stack->setCurrentWidget(listing);
}

void ListingArea::setStatus(QWidget *status)
{
    if (status == m_status)
        return;
    // The old status is hidden, not deleted, and remains a child of this area, so it can be set
    // again later.
    if (m_status)
        m_status->hide();
    m_status = status;
    if (m_status) {
        // setParent() hides a widget, so show() has to follow it.
        m_status->setParent(this);
        placeOverlays();
        m_status->show();
        m_status->raise();
        // The drop border must stay above a status that is set during a drag.
        m_highlight->raise();
    }
}

// The border's visibility is the only record of a hovering drag; there is no separate flag.
bool ListingArea::isDropTargeted() const
{
    return m_highlight->isVisible();
}

void ListingArea::placeOverlays()
{
    if (m_status)
        m_status->setGeometry(rect());
    m_highlight->setGeometry(rect());
}

void ListingArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ListingArea::dragEnterEvent(QDragEnterEvent *event)
{
    if (!carriesLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    placeOverlays();
    m_highlight->show();
    m_highlight->raise();
}

void ListingArea::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListingArea::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_highlight->hide();
    QWidget::dragLeaveEvent(event);
}

void ListingArea::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the border has to be hidden here, even if the
    // drop is then refused.
    m_highlight->hide();
    if (!carriesLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The paths are read now because the mime data is only valid during the event; the timer's
    // lambda holds its own copy.
    const QStringList paths = FileDrop::localPaths(event->mimeData()->urls());
    // The file manager waits for the drop event; the upload walk must not hold it up.
    QTimer::singleShot(0, this, [this, paths] { Q_EMIT filesDropped(paths); });
}
