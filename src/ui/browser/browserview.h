#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The bucket browser of the main window, shown while a bucket is open. For now a placeholder
// naming the open bucket. GUI thread.
class BrowserView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit BrowserView(AppModel *model, QWidget *parent = nullptr);
};
