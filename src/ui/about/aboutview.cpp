#include "ui/about/aboutview.h"

AboutView::AboutView(AppModel *, QWidget *parent)
    : PlaceholderView(QStringLiteral("archivebox"), QStringLiteral("Cairnbox"),
                      QStringLiteral("Version " CAIRNBOX_VERSION " (" CAIRNBOX_BUILD_NUMBER ")"),
                      {}, parent)
{}
