#pragma once

#include "ui/model/clipboard.h"

// The desktop's clipboard. GUI thread.
class SystemClipboard final : public Clipboard
{
public:
    QString text() const override;
    void setText(const QString &text) override;
};
