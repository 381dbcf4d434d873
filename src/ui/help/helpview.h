#pragma once

#include "ui/common/placeholderview.h"

class AppModel;

// The content of the "Cairnbox Help" window: the article AppModel::helpTopic names, "Getting
// Started" when it names none. For now a placeholder showing the article's title. GUI thread.
class HelpView : public PlaceholderView
{
    Q_OBJECT
public:
    explicit HelpView(AppModel *model, QWidget *parent = nullptr);
};
