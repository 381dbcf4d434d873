#include "ui/help/helpview.h"

#include "ui/app/appmodel.h"

namespace {

QString shownTitle(const AppModel *model)
{
    return model->helpTopic() ? title(*model->helpTopic()) : QString();
}

} // namespace

HelpView::HelpView(AppModel *model, QWidget *parent)
    : PlaceholderView(QStringLiteral("questionmark.circle"), shownTitle(model),
                      QStringLiteral("The help articles are not built yet."), {}, parent)
{
    connect(model, &AppModel::helpTopicChanged, this,
            [this, model] { setTitle(shownTitle(model)); });
}
