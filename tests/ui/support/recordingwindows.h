#pragma once

#include "ui/model/windows.h"

#include <QList>
#include <QStringList>

// Remembers which windows it is asked to open instead of opening them.
class RecordingWindows : public Windows
{
public:
    void open(const QString &identifier) override { opened.append(identifier); }
    void openHelp(HelpTopic topic) override
    {
        helpTopics.append(topic);
        open(QStringLiteral("help"));
    }

    QStringList opened;
    QList<HelpTopic> helpTopics;
};
