#pragma once

#include <QString>

// The inline Markdown of help texts (**strong**, *emphasis*, `code`) as rich text, everything
// else escaped. A marker without its closing partner shows as it is. Any thread.
QString helpInlineHtml(const QString &markdown);
