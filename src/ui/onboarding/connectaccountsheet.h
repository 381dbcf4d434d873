#pragma once

#include "core/accounts/account.h"
#include "ui/common/placeholdersheet.h"

#include <optional>

// Connects a new account (no `existing`) or edits one. For now a placeholder. GUI thread.
class ConnectAccountSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    explicit ConnectAccountSheet(const std::optional<Account> &existing, QWidget *parent = nullptr);

    const std::optional<Account> &existing() const { return m_existing; }

private:
    std::optional<Account> m_existing;
};
