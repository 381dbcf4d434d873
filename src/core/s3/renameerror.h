#pragma once

#include "core/error.h"

// Why a rename stopped, in the words the browser shows. Any thread.
class RenameError : public CairnboxError
{
public:
    // Something already has the new name; nothing was changed.
    static RenameError nameTaken(const QString &newName);
    // Copying stopped with `underlying`; `cleanedUp` says whether the copies made were removed.
    static RenameError copyFailed(const QString &underlying, bool cleanedUp);
    // Everything was copied, but deleting the originals failed with `underlying`.
    static RenameError originalsNotRemoved(const QString &newName, const QString &underlying);

private:
    using CairnboxError::CairnboxError;
};
