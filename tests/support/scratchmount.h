#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted on a folder of its own while the object lives: a disk that fills up at
// once, or a file system that refuses every write. Mounting needs root and a kernel that lets
// this process mount; where it cannot, isMounted() is false and failure() says why.
class ScratchMount
{
public:
    enum class Access { ReadWrite, ReadOnly };

    ScratchMount(qint64 sizeBytes, Access access);
    ~ScratchMount();
    ScratchMount(const ScratchMount &) = delete;
    ScratchMount &operator=(const ScratchMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // For QSKIP: why no file system could be mounted.
    const QString &failure() const { return m_failure; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_failure;
    bool m_mounted = false;
};
