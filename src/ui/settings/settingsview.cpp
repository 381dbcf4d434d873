#include "ui/settings/settingsview.h"

SettingsView::SettingsView(AppModel *, QWidget *parent)
    : PlaceholderView(QStringLiteral("gearshape"), QStringLiteral("Settings"),
                      QStringLiteral("The settings panes are not built yet."), {}, parent)
{}
