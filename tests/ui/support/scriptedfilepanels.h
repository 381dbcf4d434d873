#pragma once

#include "ui/model/filepanels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Open panels that a test answers: each request is recorded with its start folder, and the one
// open panel waits for pick() or cancel(). GUI thread.
class ScriptedFilePanels : public FilePanels
{
public:
    void chooseUploadItems(QWidget *parent, const QString &message,
                           std::function<void(const QStringList &paths)> picked) override;
    void chooseDownloadFolder(QWidget *parent, const QString &message, const QString &startFolder,
                              std::function<void(const QString &folder)> picked) override;
    void chooseFolder(QWidget *parent, const QString &startFolder,
                      std::function<void(const QString &folder)> picked) override;

    // The start folder of every folder panel opened so far, in order.
    const QStringList &startFolders() const { return m_startFolders; }
    bool panelOpen() const { return bool(m_answer); }
    // Confirms the open panel with these paths (one for a folder panel).
    void pick(const QStringList &paths);
    void cancel();

private:
    QStringList m_startFolders;
    std::function<void(const QStringList &)> m_answer;
};
