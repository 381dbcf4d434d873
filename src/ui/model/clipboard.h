#pragma once

#include <QString>

// The desktop's clipboard as plain text: links are copied to it, pasted tokens read from it. The
// application's is the system clipboard; tests record instead. GUI thread.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};
