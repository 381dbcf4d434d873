#pragma once

#include "ui/model/symbol.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

// The empty-state view: a large symbol, a title, a description and an optional button, centred.
// Every text is shown as plain text. The description is selectable and shown whole: it wraps at
// words (inside a word longer than its line anywhere) and, when the view is too short for it,
// scrolls inside its own box, so the title and the button stay in sight. GUI thread.
class PlaceholderView : public QWidget
{
    Q_OBJECT
public:
    // No button when `buttonTitle` is empty.
    PlaceholderView(Symbol symbol, const QString &title, const QString &description,
                    const QString &buttonTitle = {}, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString description() const;
    void setDescription(const QString &description);
    // Null when the view has no button.
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();

private:
    QLabel *m_title;
    QTextEdit *m_description;
    QPushButton *m_button = nullptr;
};
