#pragma once

#include <QString>

// A name as titles and confirmations show it: control characters and the bidirectional
// formatting characters are written out as escapes ("\n", "\u202E"), so a name cannot hide or
// reorder what the user reads. Every other character stays. Any thread.
QString visibleName(const QString &name);
