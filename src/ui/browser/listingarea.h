#pragma once

#include <QStringList>
#include <QWidget>

class QStackedLayout;

// The part of the browser that holds the listing and what lies over it: the status (a spinner
// or a placeholder, centred over the listing) and the drop target. Only drags of local files and
// folders are taken; while one hovers, an accent border (which lets every click through) marks
// the area. A drop reports its paths after the drop event has returned. GUI thread.
class ListingArea : public QWidget
{
    Q_OBJECT
public:
    explicit ListingArea(QWidget *parent = nullptr);

    void addListing(QWidget *listing);
    void showListing(QWidget *listing);
    // The widget shown over the listing, or none; it covers the whole area.
    void setStatus(QWidget *status);
    QWidget *status() const { return m_status; }
    bool isDropTargeted() const;

Q_SIGNALS:
    void filesDropped(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlays();

    QWidget *const m_listings;
    QStackedLayout *const m_stack;
    QWidget *m_status = nullptr;
    QWidget *const m_highlight;
};
