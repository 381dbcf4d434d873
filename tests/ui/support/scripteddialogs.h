#pragma once

#include "ui/common/dialogpresenter.h"

#include <QList>
#include <QString>

#include <functional>

// Message boxes that a test sees and answers: every request is recorded, and the one open box
// of each kind waits for answer() or dismissAlert(). GUI thread.
class ScriptedDialogs : public DialogPresenter
{
public:
    struct Box
    {
        QString windowTitle;
        QString text;
        QString informativeText;
        QString destructiveButton;
    };

    Close confirm(QWidget *parent, const Confirmation &confirmation,
                  std::function<void(bool)> answered) override;
    Close alert(QWidget *parent, const QString &windowTitle, const QString &text,
                std::function<void()> dismissed) override;

    // Every box shown so far, in order.
    const QList<Box> &shown() const { return m_shown; }
    bool confirmationOpen() const { return bool(m_answer); }
    bool alertOpen() const { return bool(m_dismiss); }
    // Answers the open confirmation: the destructive button, or "Cancel".
    void answer(bool destructive);
    void dismissAlert();

private:
    QList<Box> m_shown;
    std::function<void(bool)> m_answer;
    std::function<void()> m_dismiss;
};
