#include "ui/model/uploadwalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace UploadWalk {

Plan plan(const QStringList &paths, const QString &prefix)
{
    Plan result;
    QSet<QString> keys;
    const auto take = [&](const QString &path, const QString &key, qint64 size) {
        // Two entries with one key would both "complete", and the later would silently replace
        // the earlier: the first one wins and the others are reported.
        if (keys.contains(key)) {
            result.duplicateKeys.append(key);
            return;
        }
        keys.insert(key);
        result.entries.append({path, key, size});
    };

    for (const QString &given : paths) {
        const QString path = QDir::cleanPath(given);
        const QFileInfo info(path);
        if (info.isFile()) {
            take(path, prefix + info.fileName(), info.size());
            continue;
        }
        if (!info.isDir())
            continue;
        const QDir folder(path);
        const QString base = prefix + info.fileName() + QLatin1Char('/');
        QDirIterator walk(path,
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            walk.next();
            const QFileInfo entry = walk.fileInfo();
            if (entry.isSymLink() || !entry.isFile())
                continue;
            take(entry.filePath(), base + folder.relativeFilePath(entry.filePath()), entry.size());
        }
    }
    return result;
}

} // namespace UploadWalk
