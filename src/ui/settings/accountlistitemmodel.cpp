/*
 * Presents the AccountStore's accounts as a flat list and paints each as two lines, the name above
 * its account and key IDs. The model works on its own copy of the accounts and replaces it inside
 * a model reset when the store reports a change. AccountDelegate reads both lines through data(),
 * and its paint() and sizeHint() must agree on fonts and spacing.
 */
#include "ui/settings/accountlistitemmodel.h"

#include "core/accounts/accountstore.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr int kPadding = 4;
constexpr int kLineSpacing = 2;

// A fixed-width font at 85% of the row's size, so 10 pt gives 8.5 pt.
QFont detailFont(const QFont &base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

} // namespace

AccountListItemModel::AccountListItemModel(AccountStore *store, QObject *parent)
    : QAbstractListModel(parent), m_store(store), m_accounts(store->accounts())
{
    connect(store, &AccountStore::accountsChanged, this, [this] {
        // The copy is swapped between the two reset calls, so views never see a row count they
        // were not told about. Indexes held from before become invalid.
        beginResetModel();
        m_accounts = m_store->accounts();
        endResetModel();
    });
}

int AccountListItemModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children; a valid parent therefore has none to report.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

QVariant AccountListItemModel::data(const QModelIndex &index, int role) const
{
    const Account *shown = account(index);
    if (!shown)
        return {};
    if (role == Qt::DisplayRole)
        return shown->name;
    if (role == kDetailRole)
        return shown->accountID + QStringLiteral(" \u00B7 ") + shown->accessKeyID;
    return {};
}

// The pointer leads into m_accounts and must not be kept past the next reset. An invalid or
// out-of-range index gives null.
const Account *AccountListItemModel::account(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_accounts.size())
        return nullptr;
    return &m_accounts.at(index.row());
}

// Searches from the top and returns an invalid index when no account has the id.
QModelIndex AccountListItemModel::indexOf(const QUuid &id) const
{
    for (qsizetype row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row).id == id)
            return index(int(row));
    }
    return {};
}

void AccountDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() has filled in the display text. Clearing it leaves the style to draw just
    // the background and selection, with both lines painted below.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QRect area = option.rect.adjusted(8, kPadding, -8, -kPadding);
    const QFontMetrics nameMetrics(option.font);
    const QFont detail = detailFont(option.font);
    const QFontMetrics detailMetrics(detail);
    QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    painter->setPen(text);
    painter->setFont(option.font);
    painter->drawText(
        QRect(area.left(), area.top(), area.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
    text.setAlphaF(0.65);
    painter->setPen(text);
    painter->setFont(detail);
    // Cutting in the middle keeps the start of the account ID and the end of the key ID readable.
    painter->drawText(
        QRect(area.left(), area.top() + nameMetrics.height() + kLineSpacing, area.width(),
              detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(index.data(AccountListItemModel::kDetailRole).toString(),
                                 Qt::ElideMiddle, area.width()));
    painter->restore();
}

// Adds up the same parts paint() lays out: with text heights of 16 and 14 this is 8 + 16 + 2 + 14
// = 40. The width of 0 makes no demand on the view.
QSize AccountDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(0, 2 * kPadding + QFontMetrics(option.font).height() + kLineSpacing +
                        QFontMetrics(detailFont(option.font)).height());
}
