#pragma once

#include "ui/model/filepanels.h"

#include <memory>

// The application's open panels: non-native file dialogs opened window-modally with open() over
// the given window (the active main window when none is given), each deleted when it closes.
// A panel opens in its start folder, or the nearest folder above it that exists (the home folder
// when none does), so a folder that is gone never shows as a name typed in. The upload panel
// starts in the home folder, then in the folder of the last upload while the application runs.
// GUI thread.
class SystemFilePanels final : public FilePanels
{
public:
    static constexpr char kDownloadFolderTitle[] = "Choose Download Folder";

    void chooseUploadItems(QWidget *parent, const QString &message,
                           std::function<void(const QStringList &paths)> picked) override;
    void chooseDownloadFolder(QWidget *parent, const QString &message, const QString &startFolder,
                              std::function<void(const QString &folder)> picked) override;
    void chooseFolder(QWidget *parent, const QString &startFolder,
                      std::function<void(const QString &folder)> picked) override;

    // The folder itself when it exists, else the nearest one above it other than the root,
    // else the home folder.
    static QString existingFolder(const QString &folder);

private:
    // Shared with the open panel, which may outlive this object.
    std::shared_ptr<QString> m_uploadFolder = std::make_shared<QString>();
};
