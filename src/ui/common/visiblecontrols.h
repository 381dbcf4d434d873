#pragma once

#include <QString>

// An outside name as it may appear in a title or a question: control characters and the
// characters that reorder text (bidirectional overrides, isolates and marks) are written out as
// escapes ("\n", "\t", "\u202E"), so a name cannot hide or reverse what the user reads. Any
// thread.
QString visibleControls(const QString &text);
