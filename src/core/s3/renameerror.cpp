/*
 * Words the three ways a rename can fail, one factory for each stage: name check, copy, removal of
 * the originals. The underlying error text is set into the sentence as given.
 */
#include "core/s3/renameerror.h"

RenameError RenameError::nameTaken(const QString &newName)
{
    return RenameError(QStringLiteral("An item named “") + newName +
                       QStringLiteral("” already exists here. Choose a different name."));
}

RenameError RenameError::copyFailed(const QString &underlying, bool cleanedUp)
{
    // Only a successful cleanup allows the claim that nothing was changed; otherwise the text
    // warns of copies that may remain.
    if (cleanedUp)
        return RenameError(QStringLiteral("Rename failed and nothing was changed: ") + underlying);
    return RenameError(QStringLiteral("Rename failed: ") + underlying +
                       QStringLiteral(" Some copies under the new name may remain; the originals "
                                      "are untouched."));
}

RenameError RenameError::originalsNotRemoved(const QString &newName, const QString &underlying)
{
    return RenameError(QStringLiteral("Everything was copied to “") + newName +
                       QStringLiteral("”, but some originals could not be removed: ") + underlying +
                       QStringLiteral(" Delete them by hand once you've checked the new copy."));
}
