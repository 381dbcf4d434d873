#pragma once

#include <QString>

// The per-user private folder inside the system's temporary folder, "<temp>/cairnbox-<uid>",
// that holds the preview copies. Created with mode 0700 when missing;
// used only when it is a real folder (not a symlink) owned by this user with no group or other
// access, so no one else can read the files or plant links in it. Throws FileError otherwise.
// Any thread.
QString privateTempFolder();
