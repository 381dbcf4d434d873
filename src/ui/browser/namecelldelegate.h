#pragma once

#include <QStyledItemDelegate>

class BrowserModel;

// Draws the name cell of the listing table: the indent of the row's depth (14 px a level), a
// folder's disclosure chevron (turned down while expanded, a small busy indicator while its
// children are listed) or the chevron's gap for a file, the 16 px icon and the name elided in the
// middle. A click on the chevron unfolds or folds the folder and does nothing else; its tooltip
// says which. GUI thread.
class NameCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIndent = 14;
    static constexpr int kChevronWidth = 12;
    static constexpr int kGap = 4;
    static constexpr int kIconSize = 16;

    explicit NameCellDelegate(BrowserModel *browser, QObject *parent = nullptr);

    // Where the chevron of the row lies inside the cell `cell`.
    static QRect chevronRect(const QRect &cell, int depth);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    BrowserModel *const m_browser;
};
