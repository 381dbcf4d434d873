#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The open panels: files and folders to upload (picked together), the folder a download goes
// into, and the settings' download folder. Each call returns at once and reports once through its
// callback: the picked paths, or nothing when the user cancels. The application's are window-modal
// file dialogs over `parent` (the main window when null: models have no widget of their own);
// tests answer them themselves. GUI thread.
class FilePanels
{
public:
    virtual ~FilePanels() = default;

    virtual void chooseUploadItems(QWidget *parent, const QString &message,
                                   std::function<void(const QStringList &paths)> picked) = 0;
    // `picked` gets an empty text when cancelled.
    virtual void chooseDownloadFolder(QWidget *parent, const QString &message,
                                      const QString &startFolder,
                                      std::function<void(const QString &folder)> picked) = 0;
    virtual void chooseFolder(QWidget *parent, const QString &startFolder,
                              std::function<void(const QString &folder)> picked) = 0;
};
