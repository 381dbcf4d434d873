#pragma once

#include "ui/common/urlopener.h"

#include <QList>
#include <QUrl>

// Remembers the addresses it is asked to open instead of starting a browser.
class RecordingUrlOpener : public UrlOpener
{
public:
    void open(const QUrl &url) override { opened.append(url); }

    QList<QUrl> opened;
};
