#include "ui/help/helpview.h"

#include "ui/model/appmodel.h"

namespace {

QString shownTitle(const AppModel *model)
{
    // No topic shows the first article.
    return title(model->helpTopic().value_or(HelpTopic::GettingStarted));
}

} // namespace

HelpView::HelpView(AppModel *model, QWidget *parent)
    : PlaceholderView(QStringLiteral("questionmark.circle"), shownTitle(model),
                      QStringLiteral("The help articles are not built yet."), {}, parent)
{
    connect(model, &AppModel::helpTopicChanged, this,
            [this, model] { setTitle(shownTitle(model)); });
}
