#include "ui/onboarding/welcomeview.h"

#include "ui/model/appmodel.h"

WelcomeView::WelcomeView(AppModel *model, QWidget *parent)
    : PlaceholderView(QStringLiteral("cloud.fill"), QStringLiteral("Welcome to Cairnbox"),
                      QStringLiteral("Connect your Cloudflare R2 account to get started."),
                      QStringLiteral("Connect Account\u2026"), parent)
{
    connect(this, &PlaceholderView::buttonClicked, this,
            [model] { model->setSheet(AppSheet::connectAccount(std::nullopt)); });
}
