/*
 * Shows the browser's location as a row of buttons, each navigating to its prefix. A change of
 * bucket or prefix rebuilds the row from the browser's breadcrumbs, and both a rebuild and a
 * resize end in fold(), which hides crumbs behind an overflow button until the rest fits. Crumbs
 * and separators are kept in two lists whose indexes fold() relies on.
 */
#include "ui/browser/pathbar.h"

#include "ui/browser/browsertexts.h"
#include "ui/common/plaintext.h"
#include "ui/common/symbolicon.h"
#include "ui/common/visiblecontrols.h"
#include "ui/model/browsermodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

namespace {

constexpr int kIconSize = 14;

// The factor works on the point size, so the captions follow the widget's font.
QFont captionFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

// The text colour made translucent, which keeps it readable on the bar whether the palette is
// light or dark.
QColor secondaryColor(const QWidget *widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.62);
    return color;
}

QLabel *chevron(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QColor tertiary = parent->palette().color(QPalette::WindowText);
    tertiary.setAlphaF(0.35);
    label->setPixmap(symbolIcon(Symbol::ChevronRight, tertiary).pixmap(10, 14));
    return label;
}

} // namespace

PathBar::PathBar(BrowserModel *browser, QWidget *parent)
    : QWidget(parent), m_browser(browser), m_layout(new QHBoxLayout(this))
{
    setAutoFillBackground(true);
    QPalette bar = palette();
    // Slightly darker than the window, to set the bar off from what surrounds it.
    bar.setColor(QPalette::Window, bar.color(QPalette::Window).darker(104));
    setPalette(bar);
    m_layout->setContentsMargins(10, 4, 10, 4);
    m_layout->setSpacing(4);
    // Connected before the first rebuild below, which fills the bar with the place the browser is
    // at already.
    connect(browser, &BrowserModel::bucketChanged, this, &PathBar::rebuild);
    connect(browser, &BrowserModel::prefixChanged, this, &PathBar::rebuild);
    rebuild();
}

QSize PathBar::minimumSizeHint() const
{
    // Folding lets the bar shrink to its first and last crumbs.
    return QSize(0, QWidget::minimumSizeHint().height());
}

void PathBar::rebuild()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // Deleting a layout item does not delete its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    m_crumbs.clear();
    m_separators.clear();

    const QList<BrowserModel::Breadcrumb> crumbs = m_browser->breadcrumbs();
    m_overflow = new QToolButton(this);
    m_overflow->setText(QStringLiteral("\u2026"));
    m_overflow->setAutoRaise(true);
    m_overflow->setPopupMode(QToolButton::InstantPopup);
    m_overflow->setFont(captionFont(this));
    m_overflow->setMenu(new QMenu(m_overflow));
    m_overflow->setToolTip(QStringLiteral("More folders"));
    m_overflowSeparator = chevron(this);

    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        if (i > 0) {
            QLabel *separator = chevron(this);
            // Separator i - 1 stands before crumb i; fold() depends on this.
            m_separators.append(separator);
            m_layout->addWidget(separator);
        }
        // The overflow button goes behind the first separator, giving the order crumb 0, separator
        // 0, overflow, its separator, crumb 1, separator 1, crumb 2. Hiding crumbs from 1 on then
        // leaves the overflow button in their place.
        if (i == 1) {
            m_layout->addWidget(m_overflow);
            m_layout->addWidget(m_overflowSeparator);
        }
        const BrowserModel::Breadcrumb crumb = crumbs.at(i);
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setFont(captionFont(this));
        // The last crumb is where the user is, so it gets the full text colour while its ancestors
        // are dimmed.
        const bool last = i == crumbs.size() - 1;
        QPalette palette = button->palette();
        const QColor text = last ? palette.color(QPalette::ButtonText) : secondaryColor(this);
        palette.setColor(QPalette::ButtonText, text);
        button->setPalette(palette);
        button->setIcon(symbolIcon(i == 0 ? Symbol::ArchiveBox : Symbol::Folder, text));
        const QString label = visibleControls(crumb.label);
        button->setText(BrowserTexts::menuText(label));
        button->setToolTip(plainToolTip(label));
        // The prefix is copied into the connection and does not depend on the list of crumbs,
        // which ends with this method.
        connect(button, &QToolButton::clicked, m_browser,
                [browser = m_browser, prefix = crumb.prefix] { browser->navigate(prefix); });
        m_crumbs.append(button);
        m_layout->addWidget(button);
    }
    m_layout->addStretch(1);
    fold();
}

void PathBar::fold()
{
    if (!m_overflow)
        return;
    // Show everything, then fold crumbs from the second one on until the rest fits.
    const qsizetype count = m_crumbs.size();
    QMenu *menu = m_overflow->menu();
    // The entries of the previous fold are dropped, since the folding starts over from none.
    menu->clear();
    for (qsizetype i = 0; i < count; ++i) {
        m_crumbs.at(i)->setVisible(true);
        if (i > 0)
            m_separators.at(i - 1)->setVisible(true);
    }
    m_overflow->setVisible(false);
    m_overflowSeparator->setVisible(false);
    // Adds up margins, the hinted widths of the shown widgets and the gaps between them: three
    // widgets of 50, 10 and 60 need 20 + 120 + 2 * 4 = 148.
    const auto needed = [&] {
        const QMargins margins = m_layout->contentsMargins();
        int width = margins.left() + margins.right();
        int shown = 0;
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget *widget = m_layout->itemAt(i)->widget();
            // isHidden() tells whether the widget itself was hidden. isVisible() would be false
            // for all of them while the bar is not on screen yet, and everything would seem to
            // fit.
            if (widget && !widget->isHidden()) {
                width += widget->sizeHint().width();
                ++shown;
            }
        }
        return width + qMax(0, shown - 1) * m_layout->spacing();
    };
    qsizetype folded = 0;
    // The first and the last crumb are never folded, even if they do not fit: of five crumbs at
    // most 1, 2 and 3 go. With one or two crumbs the limit is below 1 and the loop does not run.
    while (needed() > width() && folded < count - 2) {
        ++folded;
        m_crumbs.at(folded)->setVisible(false);
        // Crumb n takes the separator after it along, not the one before. With crumbs 1 and 2 of
        // five folded, the row reads crumb 0, overflow, crumb 3, crumb 4, with one separator
        // between neighbours.
        m_separators.at(folded)->setVisible(false);
        m_overflow->setVisible(true);
        m_overflowSeparator->setVisible(true);
        QToolButton *crumb = m_crumbs.at(folded);
        // The entry clicks the hidden button, so a folded crumb navigates through the same
        // connection as a shown one. Entries are added from the outermost folder inwards.
        menu->addAction(crumb->icon(), crumb->text(), crumb, &QToolButton::click);
    }
}

void PathBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fold();
}
