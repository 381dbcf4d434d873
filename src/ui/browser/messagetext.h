#pragma once

#include <QTextEdit>

// The text of the message bar: plain, selectable, wrapped at word boundaries and, where a word is
// longer than the line (a long key in a failure text), anywhere inside it. It asks for the height
// its width needs, up to a few lines, and never for more width than a few characters, so a long
// text grows the bar downwards instead of widening the window and scrolls once it is taller than
// the bar. GUI thread.
class MessageText : public QTextEdit
{
    Q_OBJECT
public:
    explicit MessageText(QWidget *parent = nullptr);

    void setText(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
