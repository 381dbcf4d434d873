#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The content of the "About Cairnbox" window. For now a placeholder with the version. GUI thread.
class AboutView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit AboutView(AppModel *model, QWidget *parent = nullptr);
};
