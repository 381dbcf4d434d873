#include "ui/transfers/transfersview.h"

TransfersView::TransfersView(AppModel *, QWidget *parent)
    : PlaceholderView(QStringLiteral("arrow.up.arrow.down"), QStringLiteral("Transfers"),
                      QStringLiteral("The transfer list is not built yet."), {}, parent)
{}
