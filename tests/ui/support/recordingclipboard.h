#pragma once

#include "ui/model/clipboard.h"

#include <QStringList>

// Keeps what is copied instead of touching the desktop's clipboard.
class RecordingClipboard : public Clipboard
{
public:
    QString text() const override { return copied.isEmpty() ? QString() : copied.last(); }
    void setText(const QString &text) override { copied.append(text); }

    QStringList copied;
};
