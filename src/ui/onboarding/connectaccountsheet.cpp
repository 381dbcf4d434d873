#include "ui/onboarding/connectaccountsheet.h"

ConnectAccountSheet::ConnectAccountSheet(const std::optional<Account> &existing, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("cloud.fill"),
                       existing ? QStringLiteral("Edit Account")
                                : QStringLiteral("Connect Account"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_existing(existing)
{}
