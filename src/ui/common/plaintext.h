#pragma once

#include <QString>

// Outside text (bucket and account names, server messages) must never be read as markup.
// Tooltips guess rich text on their own; this wraps the text so it shows exactly as given,
// line breaks included.
QString plainToolTip(const QString &text);
