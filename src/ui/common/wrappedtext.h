#pragma once

#include <QTextEdit>

// Selectable plain text that wraps after a dot or a slash, else at any character (keys,
// endpoints and tags have no spaces to break at), as tall as its lines. With a line limit, a longer
// text is cut in the middle to fit; copying then still gives the whole text. GUI thread.
class WrappedText : public QTextEdit
{
    Q_OBJECT
public:
    explicit WrappedText(const QString &text, QWidget *parent = nullptr, int maxLines = 0);

    // The whole text, also when the shown one is cut.
    const QString &fullText() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void layOut(int width);
    int heightFor(const QString &text, int width) const;
    int lineCount(const QString &text, int width) const;

    QString m_text;
    // What is shown: the text, or its cut form; without the break marks.
    QString m_shown;
    int m_maxLines;
};
