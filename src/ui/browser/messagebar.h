#pragma once

#include <QFrame>

class MessageText;
class QToolButton;

// A message above the listing (a failed child listing, an operation's failure, a preview
// error): a warning symbol, the text as plain text, and a button that closes it. The rows below
// stay usable. GUI thread.
class MessageBar : public QFrame
{
    Q_OBJECT
public:
    explicit MessageBar(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QToolButton *closeButton() const { return m_close; }

Q_SIGNALS:
    void closeClicked();

private:
    MessageText *m_text;
    QToolButton *m_close;
};
