#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The content of the settings window. For now a placeholder. GUI thread.
class SettingsView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit SettingsView(AppModel *model, QWidget *parent = nullptr);
};
