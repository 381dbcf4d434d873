#include "ui/sheets/newfoldersheet.h"

NewFolderSheet::NewFolderSheet(const QString &name, QWidget *parent)
    : PlaceholderSheet(QStringLiteral("folder"), QStringLiteral("New Folder"),
                       QStringLiteral("This sheet is not built yet."), parent),
      m_name(name)
{}
