#pragma once

#include "ui/model/filepanels.h"

// The application's open panels: non-native file dialogs opened window-modally with open() over
// the given window (the active main window when none is given), each deleted when it closes.
// GUI thread.
class SystemFilePanels final : public FilePanels
{
public:
    void chooseUploadItems(QWidget *parent, const QString &message,
                           std::function<void(const QStringList &paths)> picked) override;
    void chooseDownloadFolder(QWidget *parent, const QString &message, const QString &startFolder,
                              std::function<void(const QString &folder)> picked) override;
    void chooseFolder(QWidget *parent, const QString &startFolder,
                      std::function<void(const QString &folder)> picked) override;
};
