#pragma once

#include "core/s3/filedescriptor.h"

#include <QString>

#include <sys/types.h>

// A download's body while it is written: a file in its destination folder itself, so putting it
// in place is a link or a rename on one file system and a small temporary folder never limits a
// download. Preferably an unnamed file (O_TMPFILE), linked into place through its descriptor;
// where the file system has none, a hidden ".<name>.cairnbox-XXXXXX" made exclusively. Where it
// has neither hard links nor a rename that refuses to replace (some FUSE and network mounts), the
// final name is created exclusively and the bytes are copied into it. Mode 0600 while it is
// written. Unless it was put in place, it is removed as it goes out of scope, so no failure or
// cancel leaves anything behind. One thread at a time.
class PartialDownload
{
public:
    // In the folder open as `folder`; `name` only shapes the hidden name. Throws FileError.
    PartialDownload(int folder, const QString &name);
    ~PartialDownload();
    PartialDownload(const PartialDownload &) = delete;
    PartialDownload &operator=(const PartialDownload &) = delete;

    // Appends, unbuffered. Throws FileError with the system's reason (a full disk).
    void write(const char *data, qint64 size);
    // The bytes written so far.
    qint64 size() const { return m_size; }

    enum class Existing { keepBoth, replace };
    // Gives the file its final mode, then the name `name` in the folder: when the name is taken,
    // keepBoth takes the first free numbered name ("report 2.pdf") and replace removes the file
    // (or empty folder) there first. Returns the name given. Throws FileExistsError when every
    // name is taken, FileError on any other failure; the file is then removed.
    QString place(const QString &name, mode_t mode, Existing existing);

private:
    void link(const QString &name);
    void copyTo(const QByteArray &target, const QString &name);

    int m_folder;
    FileDescriptor m_file;
    // The staged bytes for a copy, open after a hidden file's descriptor was closed.
    FileDescriptor m_staged;
    QByteArray m_hiddenName; // empty for an unnamed file
    mode_t m_mode = 0600;
    qint64 m_size = 0;
    bool m_placed = false;
};
