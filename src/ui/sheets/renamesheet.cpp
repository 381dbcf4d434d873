#include "ui/sheets/renamesheet.h"

RenameSheet::RenameSheet(const BrowserItem &item, const QString &name, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("pencil"), QStringLiteral("Rename"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_item(item), m_name(name)
{}
