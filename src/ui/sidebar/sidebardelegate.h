#pragma once

#include <QStyledItemDelegate>

class SidebarItemModel;

// Draws the sidebar rows that a plain item row cannot: section headers start their symbol where
// the sidebar's title starts, with a little space above every section but the first (the
// "Favorites" header keeps an empty symbol slot, so its title lines up with the account names);
// a loading row draws the shared busy indicator in its symbol slot; an error row wraps its text
// in the caption font to at most three lines, the third cut short, within the margins of the
// other rows. Every other row is drawn as usual. GUI thread.
class SidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kErrorLines = 3;
    // Where the sidebar's title and the section headers' symbols start.
    static constexpr int kLeadingInset = 10;
    // Space above each section after the first.
    static constexpr int kSectionSpacing = 8;

    explicit SidebarDelegate(const SidebarItemModel *rows, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

    // The lines an error text shows in `width` pixels of `font`: at most three, the last one
    // elided when text remains.
    static QStringList errorLines(const QString &text, const QFont &font, int width);
    static QFont captionFont(const QFont &base);

private:
    bool isHeader(const QModelIndex &index) const;
    // Where an error row's lines go within `option` (already initialised for the row).
    static QRect errorTextRect(const QStyleOptionViewItem &option);
    void paintError(QPainter *painter, const QStyleOptionViewItem &option) const;
    void paintLoading(QPainter *painter, const QStyleOptionViewItem &option) const;

    const SidebarItemModel *m_rows;
};
