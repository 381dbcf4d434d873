#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows the application's message boxes without a nested event loop: each call returns at once and
// reports the answer through its callback. The application's presenter opens window-modal
// QMessageBoxes; tests install one that records the request and answers it themselves.
// GUI thread.
class DialogPresenter
{
public:
    // Closes a box that is still open; its callback then runs as for a dismissal.
    using Close = std::function<void()>;

    struct Confirmation
    {
        QString windowTitle;
        QString text;              // the question
        QString informativeText;   // the explanation under it
        QString destructiveButton; // beside "Cancel", which is the default and the escape button
    };

    virtual ~DialogPresenter() = default;

    // `answered` runs once: true for the destructive button, false for "Cancel" and for every
    // other way the box closes.
    virtual Close confirm(QWidget *parent, const Confirmation &confirmation,
                          std::function<void(bool)> answered) = 0;
    // A box with `text` and one "OK"; `dismissed` runs once, however it closes.
    virtual Close alert(QWidget *parent, const QString &windowTitle, const QString &text,
                        std::function<void()> dismissed) = 0;
};

// Window-modal QMessageBoxes opened with open(), at least kMinimumWidth wide so a sentence of
// explanation fits on a line or two. Every text is shown as plain text; the destructive button's
// text is red where the style draws button text in the palette's colour.
class MessageBoxPresenter final : public DialogPresenter
{
public:
    static constexpr int kMinimumWidth = 420;

    Close confirm(QWidget *parent, const Confirmation &confirmation,
                  std::function<void(bool)> answered) override;
    Close alert(QWidget *parent, const QString &windowTitle, const QString &text,
                std::function<void()> dismissed) override;
};
