#pragma once

#include <QString>

// Whether opening a local file with its default application could run code of its own: desktop
// entries, executables, scripts, AppImages and the like. Judged by name and by content, so
// neither a harmless extension nor a missing one hides a program. Any thread.
bool isRunnableFile(const QString &path);
