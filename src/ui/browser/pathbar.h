#pragma once

#include <QList>
#include <QWidget>

class BrowserModel;
class QHBoxLayout;
class QToolButton;

// The breadcrumb bar under the listing: the bucket, then each folder down to the one shown,
// chevrons between; a click on any crumb, the last one too, navigates there. When the crumbs do
// not fit, the middle ones fold into a "…" button with a menu. GUI thread.
class PathBar : public QWidget
{
    Q_OBJECT
public:
    explicit PathBar(BrowserModel *browser, QWidget *parent = nullptr);

    // The crumbs' buttons, the bucket first; some may be folded away.
    const QList<QToolButton *> &crumbs() const { return m_crumbs; }
    QToolButton *overflowButton() const { return m_overflow; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fold();

    BrowserModel *const m_browser;
    QHBoxLayout *const m_layout;
    QList<QToolButton *> m_crumbs;
    QList<QString> m_labels;       // each crumb's whole name, as shown
    QList<QWidget *> m_separators; // before crumb i + 1
    QToolButton *m_overflow = nullptr;
    QWidget *m_overflowSeparator = nullptr;
};
