#pragma once

#include <QStyledItemDelegate>

class SidebarModel;

// Draws the sidebar rows that a plain item row cannot: an error row wraps its text in the
// caption font to at most three lines, the third cut short; a loading row leaves its place to
// the busy indicator the list puts there; the "Favorites" header keeps an empty symbol slot, so
// its title lines up with the account names of the other section headers. Every other row is
// drawn as usual. GUI thread.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kErrorLines = 3;

    explicit SidebarDelegate(const SidebarModel *rows, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    // The lines an error text shows in `width` pixels of `font`: at most three, the last one
    // elided when text remains.
    static QStringList errorLines(const QString &text, const QFont &font, int width);
    static QFont captionFont(const QFont &base);

private:
    int textWidth(const QStyleOptionViewItem &option) const;

    const SidebarModel *m_rows;
};
