/*
 * Lists the connected accounts and offers add, edit and remove, keeping the user's choice across
 * resets of the row model. The choice is held as an account id in m_selected, since rows are
 * rebuilt whenever the store changes. A click in the list runs selectionChanged(), which records
 * the id; a model reset finds that id again and reselects its row. Both end in updateButtons().
 * Adding and editing only set a sheet on the AppModel, and removal is handed to it too, so the
 * rows change by way of the store.
 */
#include "ui/settings/accountspane.h"

#include "core/accounts/accountstore.h"
#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/settings/accountlistitemmodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kListMinimumHeight = 160;

// The button shows an icon and no text, so the tooltip doubles as the name a screen reader speaks.
// It has no parent until a layout takes it.
QToolButton *symbolButton(Symbol symbol, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setIcon(symbolIcon(symbol));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

} // namespace

AccountsPane::AccountsPane(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_rows(new AccountListItemModel(model->accounts(), this)),
      m_list(new QListView), m_add(symbolButton(Symbol::Plus, QStringLiteral("Add Account"))),
      m_edit(symbolButton(Symbol::Pencil, QStringLiteral("Edit Account"))),
      m_remove(symbolButton(Symbol::Minus, QStringLiteral("Remove Account")))
{
    auto *caption = new QLabel(
        QStringLiteral("Cloudflare R2 accounts. Secret keys are stored in the system keyring."));
    caption->setWordWrap(true);
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    caption->setFont(small);
    caption->setForegroundRole(QPalette::PlaceholderText);

    m_list->setModel(m_rows);
    m_list->setItemDelegate(new AccountDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumHeight(kListMinimumHeight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_remove);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // setModel() gives the view a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AccountsPane::selectionChanged);
    // Connected after setModel() on purpose: direct connections run in the order they were made,
    // so the view has dropped its old selection by the time this picks the row again.
    connect(m_rows, &QAbstractItemModel::modelReset, this, [this] {
        // An edited account keeps its row selected; a removed one leaves none.
        if (m_selected) {
            const QModelIndex row = m_rows->indexOf(*m_selected);
            if (row.isValid())
                m_list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        }
        updateButtons();
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &AccountsPane::showMenu);
    connect(m_add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (const std::optional<Account> account = selectedAccount())
            edit(account);
    });
    connect(m_remove, &QToolButton::clicked, this, [this] {
        if (const std::optional<Account> account = selectedAccount())
            m_model->removeAccount(*account);
    });
    updateButtons();
}

std::optional<Account> AccountsPane::selectedAccount() const
{
    // m_selected may still hold the id of an account that has been removed; the lookup then finds
    // none, which is what disables Edit and Remove.
    return m_selected ? m_model->account(*m_selected) : std::nullopt;
}

void AccountsPane::selectionChanged()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // A reset drops the selection; it is not the user's, so the id stays.
    if (!rows.isEmpty()) {
        if (const Account *account = m_rows->account(rows.first()))
            m_selected = account->id;
    }
    updateButtons();
}

void AccountsPane::updateButtons()
{
    const bool selected = selectedAccount().has_value();
    m_edit->setEnabled(selected);
    m_remove->setEnabled(selected);
}

void AccountsPane::showMenu(const QPoint &position)
{
    const Account *clicked = m_rows->account(m_list->indexAt(position));
    if (!clicked)
        return;
    // Copied because popup() returns at once: a store change while the menu is open resets the
    // rows, and the pointer into them would dangle when an action runs.
    const Account account = *clicked;
    auto *menu = new QMenu(this);
    // The pane is the menu's parent, so without this each right-click would leave a menu behind
    // until the pane goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Edit\u2026"), this, [this, account] { edit(account); });
    menu->addAction(QStringLiteral("Remove\u2026"), this,
                    [this, account] { m_model->removeAccount(account); });
    // An item view reports the position in its viewport's coordinates, not its own.
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

// No account means a sheet for a new one. The Settings origin is what makes SettingsView present
// the sheet; it ignores sheets asked for elsewhere.
void AccountsPane::edit(const std::optional<Account> &account)
{
    m_model->setSheet(AppSheet::connectAccount(account).askedFrom(AppSheet::Origin::Settings));
}
