#include "ui/model/uploadwalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name as a key can hold it; absent when it is not valid UTF-8.
std::optional<QString> keyName(const char *name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(name));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QString joined(const QString &path, const QString &name)
{
    return path.isEmpty() ? name : path + QLatin1Char('/') + name;
}

class FolderWalk
{
public:
    FolderWalk(UploadWalk::Plan &plan, QSet<QString> &keys, QString top,
               UploadSource::Identity walked, QString keyBase)
        : m_plan(plan), m_keys(keys), m_top(std::move(top)), m_walked(walked),
          m_keyBase(std::move(keyBase))
    {}

    // `fd` is the open folder at `below` (its path inside the top folder) and is taken over;
    // `shown` is that path as the messages name it.
    void walk(int fd, const QString &below, const QString &shown)
    {
        DIR *folder = ::fdopendir(fd);
        if (!folder) {
            ::close(fd);
            m_plan.unreadable.append(shown);
            return;
        }
        QList<std::pair<QByteArray, QString>> subfolders; // system name, decoded name
        while (const dirent *entry = ::readdir(folder)) {
            const char *name = entry->d_name;
            if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
                continue;
            // Links, FIFOs, sockets and devices are skipped without a word; the type in the
            // entry spares most of them a stat.
            if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_DIR)
                continue;
            struct stat info = {};
            if (::fstatat(::dirfd(folder), name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
                continue;
            const std::optional<QString> decoded = keyName(name);
            if (!decoded) {
                m_plan.unreadable.append(shown + QLatin1Char('/') + QFile::decodeName(name));
                continue;
            }
            if (S_ISREG(info.st_mode))
                take(joined(below, *decoded), info.st_size);
            else
                subfolders.append({QByteArray(name), *decoded});
        }
        // Subfolders after the folder's own files, each opened from this folder's descriptor
        // without following a link; only one folder of each level is open at a time.
        for (const auto &[name, decoded] : std::as_const(subfolders)) {
            const int child = ::openat(::dirfd(folder), name.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                // Swapped for a link or a file since it was read: skipped like one.
                if (errno != ELOOP && errno != ENOTDIR)
                    m_plan.unreadable.append(joined(shown, decoded));
                continue;
            }
            walk(child, joined(below, decoded), joined(shown, decoded));
        }
        ::closedir(folder);
    }

    void take(const QString &below, qint64 size)
    {
        const QString key = m_keyBase + below;
        if (m_keys.contains(key)) {
            m_plan.duplicateKeys.append(key);
            return;
        }
        m_keys.insert(key);
        m_plan.entries.append({m_top, below, key, size, m_walked});
    }

private:
    UploadWalk::Plan &m_plan;
    QSet<QString> &m_keys;
    const QString m_top;
    const UploadSource::Identity m_walked;
    const QString m_keyBase;
};

} // namespace

namespace UploadWalk {

QString Entry::name() const
{
    const QString &path = below.isEmpty() ? top : below;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

Plan plan(const QStringList &paths, const QString &prefix)
{
    Plan result;
    QSet<QString> keys;
    for (const QString &given : paths) {
        const QString path = QDir::cleanPath(given);
        const QFileInfo info(path);
        // The item given is the user's choice: a link there is followed.
        const QByteArray systemPath = QFile::encodeName(path);
        struct stat found = {};
        if (path.contains(QChar(0)) || ::stat(systemPath.constData(), &found) != 0)
            continue;
        if (S_ISREG(found.st_mode)) {
            // Two entries with one key would both "complete", and the later would silently
            // replace the earlier: the first one wins and the others are reported.
            const QString key = prefix + info.fileName();
            if (keys.contains(key)) {
                result.duplicateKeys.append(key);
                continue;
            }
            keys.insert(key);
            result.entries.append(
                {path, QString(), key, found.st_size, {found.st_dev, found.st_ino, found.st_size}});
            continue;
        }
        if (!S_ISDIR(found.st_mode))
            continue;
        const int fd = ::open(systemPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &found) != 0) {
            if (fd >= 0)
                ::close(fd);
            result.unreadable.append(info.fileName());
            continue;
        }
        // The folder walked is the one its files are read from: its own descriptor says which.
        FolderWalk walk(result, keys, path, {found.st_dev, found.st_ino, std::nullopt},
                        prefix + info.fileName() + QLatin1Char('/'));
        walk.walk(fd, QString(), info.fileName());
    }
    return result;
}

} // namespace UploadWalk
