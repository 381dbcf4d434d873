#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The first-run view, shown while no account is connected. For now a placeholder whose button
// opens the connect-account sheet. GUI thread.
class WelcomeView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit WelcomeView(AppModel *model, QWidget *parent = nullptr);
};
