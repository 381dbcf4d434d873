#include "ui/sheets/objectinfosheet.h"

ObjectInfoSheet::ObjectInfoSheet(const BrowserItem &item, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("info.circle"), QStringLiteral("Object Information"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_item(item)
{}
