#pragma once

#include "ui/model/windows.h"

#include <QStringList>

// Remembers which windows it is asked to open instead of opening them.
class RecordingWindows : public Windows
{
public:
    void open(const QString &identifier) override { opened.append(identifier); }

    QStringList opened;
};
