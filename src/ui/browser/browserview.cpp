#include "ui/browser/browserview.h"

#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"

BrowserView::BrowserView(AppModel *model, QWidget *parent)
    : PlaceholderView(QStringLiteral("folder"), model->browser()->bucket().value_or(QString()),
                      QStringLiteral("The bucket browser is not built yet."), {}, parent)
{
    connect(model->browser(), &BrowserModel::bucketChanged, this,
            [this, model] { setTitle(model->browser()->bucket().value_or(QString())); });
}
