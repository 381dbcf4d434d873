#pragma once

#include "ui/model/filepanels.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the open panels at once with what the test set, and records what each was asked.
class ScriptedFilePanels : public FilePanels
{
public:
    struct Asked
    {
        QString panel; // "upload", "download" or "folder"
        QString message;
        QString startFolder;
    };

    void chooseUploadItems(QWidget *, const QString &message,
                           std::function<void(const QStringList &paths)> picked) override
    {
        asked.append({QStringLiteral("upload"), message, {}});
        picked(uploadAnswer);
    }
    void chooseDownloadFolder(QWidget *, const QString &message, const QString &startFolder,
                              std::function<void(const QString &folder)> picked) override
    {
        asked.append({QStringLiteral("download"), message, startFolder});
        picked(folderAnswer);
    }
    void chooseFolder(QWidget *, const QString &startFolder,
                      std::function<void(const QString &folder)> picked) override
    {
        asked.append({QStringLiteral("folder"), {}, startFolder});
        picked(folderAnswer);
    }

    // Empty: the user cancelled.
    QStringList uploadAnswer;
    QString folderAnswer;
    QList<Asked> asked;
};
