#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <utility>

// Draws one cell of the icons grid: the 40 px icon over a name of at most two lines, broken
// between words (a longer word where the line ends) and cut in the middle (keeping the extension)
// when longer still, with the selection drawn as a pill behind the name only. The grid sets the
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
    // The cell an open menu acts on, marked with an outline.
    void setMenuKey(const QString &key) { m_menuKey = key; }
    const QString &menuKey() const { return m_menuKey; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The name as it is drawn in `width`: at most two lines, broken between words or else inside
    // a word too long for the line; what does not fit is cut in the middle, keeping the extension.
    static QStringList nameLines(const QString &name, const QFont &font, int width);

private:
    static QString elidedKeepingExtension(const QString &name, const QFontMetrics &metrics,
                                          int width);
    QPixmap iconPixmap(const QIcon &icon, qreal devicePixelRatio) const;

    int m_cellWidth = 100;
    QString m_menuKey;
    mutable QHash<std::pair<qint64, qreal>, QPixmap> m_pixmaps;
};
