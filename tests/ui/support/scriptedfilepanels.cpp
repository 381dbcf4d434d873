/*
 * Keeps the callback of the latest panel request until the test calls pick() or cancel(). Upload
 * and folder panels share one slot that takes a list of paths, and each request also records its
 * start folder.
 */
#include "ui/support/scriptedfilepanels.h"

void ScriptedFilePanels::chooseUploadItems(QWidget *, const QString &,
                                           std::function<void(const QStringList &)> picked)
{
    // An upload has no start folder; the empty entry keeps one record per request.
    m_startFolders.append(QString());
    m_answer = std::move(picked);
}

void ScriptedFilePanels::chooseDownloadFolder(QWidget *, const QString &,
                                              const QString &startFolder,
                                              std::function<void(const QString &)> picked)
{
    chooseFolder(nullptr, startFolder, std::move(picked));
}

void ScriptedFilePanels::chooseFolder(QWidget *, const QString &startFolder,
                                      std::function<void(const QString &)> picked)
{
    m_startFolders.append(startFolder);
    // Adapts the list to a single folder: {"/a", "/b"} picks "/a", and the empty list from
    // cancel() gives an empty string.
    m_answer = [picked = std::move(picked)](const QStringList &paths) {
        picked(paths.value(0));
    };
}

void ScriptedFilePanels::pick(const QStringList &paths)
{
    // A panel must be open, since calling an empty std::function throws. The slot is cleared first
    // so that the callback may ask again.
    std::exchange(m_answer, {})(paths);
}

void ScriptedFilePanels::cancel()
{
    std::exchange(m_answer, {})({});
}
