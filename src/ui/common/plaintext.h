#pragma once

#include <QString>

// Outside text (bucket and account names, server messages) must never be read as markup.
// Tooltips guess rich text on their own; this escapes the text so it shows exactly as given, line
// breaks included, and breaks its lines itself at about 80 characters: Qt's own wrapping of a rich
// tooltip squeezes a path or a sentence into a narrow column. GUI thread.
QString plainToolTip(const QString &text);
