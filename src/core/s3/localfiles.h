#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

// Raised by a move when an item (file or folder) already has the destination's name.
class FileExistsError : public FileError
{
public:
    using FileError::FileError;
};

// Turns object keys into local paths that never leave the folder the user chose, and moves
// downloaded files into place without ever replacing an existing item. No state: any thread.
namespace LocalFiles {

// The key's "/"-separated pieces without empty, "." and ".." pieces, joined with "/"; absent when
// nothing is left. Nothing is popped by "..": "a/../b" gives "a/b".
std::optional<QString> safeRelativePath(const QString &key);

// Where a key of a folder download goes below the chosen folder: `relativeKey` is the key with
// the part above the downloaded folder taken off. Empty pieces are dropped ("a//b" gives "a/b");
// absent when nothing is left or a piece is "." or "..", which would name the folder itself or
// one above it, and when the key holds U+0000.
std::optional<QString> folderDownloadPath(const QString &relativeKey);

// The key's safe relative path below the folder, lexically cleaned; absent when the key has none,
// the result would not lie strictly inside the folder, or it would hold U+0000.
std::optional<QString> destination(const QString &folder, const QString &key);

// The path as system calls take it; absent when it holds U+0000, which a system call would take
// for the path's end, and so act on another path.
std::optional<QByteArray> systemPath(const QString &path);

// Moves the file to the wanted path, or when that name is taken to the first free numbered name
// beside it ("report 2.pdf", "report 3.pdf", ... up to 9998). Returns where the file now lies.
// Throws FileExistsError when every name is taken and FileError on any other failure; the source
// then stays where it was.
QString moveKeepingBoth(const QString &from, const QString &to);

// The same with the move itself given, so tests can stand in for a full folder.
using MoveFunction = std::function<void(const QString &from, const QString &to)>;
QString moveKeepingBoth(const QString &from, const QString &to, const MoveFunction &move);

// Places something under `name`, or when `place` throws FileExistsError under the first free
// numbered name, as moveKeepingBoth does. Returns the name used.
QString keepBothName(const QString &name, const std::function<void(const QString &)> &place);

// "report.pdf", 2 gives "report 2.pdf"; a name without an extension, or with an empty base or
// extension (".env", "a."), gets the number at its end: ".env 2".
QString alternativeName(const QString &name, int number);

// The mode of a new file of the user: 0666 less the process's umask.
mode_t usualFileMode();

// Writes all of data to the file descriptor, again after an interrupted or short write. 0, or the
// errno of the write that failed (ENOSPC on a full disk).
int writeAll(int fd, const char *data, qint64 size);

// Creates the folder and every missing folder above it. Throws FileError naming the folder that
// could not be created and the system's reason.
void makeFolders(const QString &path);

// Moves a file, never replacing an existing item, also across file systems. Throws
// FileExistsError when the destination exists, FileError on any other failure; on failure the
// source is where it was and nothing is left at the destination.
void moveNoReplace(const QString &from, const QString &to);

} // namespace LocalFiles
