#include "ui/transfers/transfersbar.h"

#include <QHBoxLayout>
#include <QLabel>

TransfersBar::TransfersBar(AppModel *, QWidget *parent) : QWidget(parent)
{
    auto *label = new QLabel(QStringLiteral("Transfers in progress"), this);
    label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(label);
    layout->addStretch();
}
