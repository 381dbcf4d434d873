#pragma once

#include "core/s3/filedescriptor.h"

#include <QString>

// Opens files and folders below a folder that is already open, one "/"-separated piece at a time
// from its descriptor and never through a symbolic link (O_NOFOLLOW guards only a path's last
// piece, so every piece is opened on its own). No state: any thread.
namespace Beneath {

// Why an open failed: the errno (ELOOP when a piece is a symbolic link) and the path below the
// folder up to and including the piece that failed.
struct Failure
{
    int error = 0;
    QString path;
};

enum class Missing { Fail, Create };

// The folder `relative` below `folder` (an empty path gives the folder itself again); missing
// folders are made with mode 0777 less the umask when asked. On failure the descriptor is not
// open and `failure` says why.
FileDescriptor openFolder(int folder, const QString &relative, Missing missing, Failure &failure);

// The file `relative` below `folder`, opened for reading without waiting for a FIFO's writer.
FileDescriptor openFile(int folder, const QString &relative, Failure &failure);

} // namespace Beneath
