#pragma once

#include <QString>

// Typed names and identifiers lose spaces and tabs at their ends; a newline stays, so a pasted
// line break is never hidden. Any thread.
QString trimSpacesAndTabs(const QString &text);
// A trimmed name a folder or object may take: not empty, and not "." or "..", which a path
// would read as this folder or the one above.
bool isUsableName(const QString &trimmed);
