#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The content of the "Transfers" window. For now a placeholder. GUI thread.
class TransfersView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit TransfersView(AppModel *model, QWidget *parent = nullptr);
};
