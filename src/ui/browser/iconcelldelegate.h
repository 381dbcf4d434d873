#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <utility>

// Draws one cell of the icons grid: the 40 px icon over a name of at most two lines, cut in the
// middle when longer, with the selection drawn as a pill behind the name only. The grid sets the
// cell width to fit its viewport. GUI thread.
class IconCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 40;
    static constexpr int kPadding = 6;
    static constexpr int kSpacing = 4;

    using QStyledItemDelegate::QStyledItemDelegate;

    void setCellWidth(int width) { m_cellWidth = width; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight(const QFontMetrics &metrics) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The name as it is drawn in `width`: at most two lines, cut in the middle when longer.
    static QStringList nameLines(const QString &name, const QFont &font, int width);

private:
    QPixmap iconPixmap(const QIcon &icon, qreal devicePixelRatio) const;

    int m_cellWidth = 100;
    mutable QHash<std::pair<qint64, qreal>, QPixmap> m_pixmaps;
};
