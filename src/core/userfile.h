#pragma once

#include <QByteArray>
#include <QString>

// A small file of the user's that the application reads whole at start and replaces whole: the
// account and favorites lists and the settings. Only a regular file of at most kMaxSize bytes is
// read, so a link to a device, a FIFO or a huge file never blocks the start or fills the memory;
// such a file is unreadable, and whoever writes next sets it aside first. Any thread.
namespace UserFile {

inline constexpr qint64 kMaxSize = 16 * 1024 * 1024;

struct Contents
{
    enum class State { Missing, Unreadable, Read };
    State state = State::Missing;
    QByteArray bytes; // Read only
};

// Opens without blocking and without handing the descriptor to a child; a missing file (or a
// dangling link) is Missing, every other failure Unreadable.
Contents read(const QString &path);

// Renames the file to "<path>.unreadable-<yyyyMMdd-HHmmss>", with "-2", "-3", ... after it when
// that name is taken, never replacing a file; a link is moved, not its target. A missing file
// needs no move. False when the file stays where it is; `reason` then says why.
bool setAside(const QString &path, QString *reason = nullptr);

} // namespace UserFile
