#pragma once

#include "ui/common/placeholdersheet.h"
#include "ui/model/browseritem.h"

#include <QString>

// Renames `item`; the name field starts as given. For now a placeholder. GUI thread.
class RenameSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    RenameSheet(const BrowserItem &item, const QString &name, QWidget *parent = nullptr);

    const BrowserItem &item() const { return m_item; }
    const QString &name() const { return m_name; }

private:
    BrowserItem m_item;
    QString m_name;
};
