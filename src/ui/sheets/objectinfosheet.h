#pragma once

#include "ui/common/placeholdersheet.h"
#include "ui/model/browseritem.h"

// Shows an object's information and its pre-signed link. For now a placeholder. GUI thread.
class ObjectInfoSheet : public PlaceholderSheet
{
    Q_OBJECT
public:
    explicit ObjectInfoSheet(const BrowserItem &item, QWidget *parent = nullptr);

    const BrowserItem &item() const { return m_item; }

private:
    BrowserItem m_item;
};
