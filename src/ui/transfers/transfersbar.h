#pragma once

#include <QWidget>

class AppModel;

// The bar under the main window's detail column while transfers are active. For now a
// placeholder line. GUI thread.
class TransfersBar : public QWidget
{
    Q_OBJECT
public:
    explicit TransfersBar(AppModel *model, QWidget *parent = nullptr);
};
