/*
 * Records each requested box and keeps its callback as the sign that the box is open. The test
 * ends it through answer() or dismissAlert(), the application through the returned Close, and both
 * routes run the same callback. Confirmations and alerts are tracked apart, so one of each may be
 * open together.
 */
#include "ui/support/scripteddialogs.h"

#include <QTest>

#include <utility>

DialogPresenter::Close ScriptedDialogs::confirm(QWidget *, const Confirmation &confirmation,
                                                std::function<void(bool)> answered)
{
    if (m_answer)
        qFatal("a second confirmation while one is open");
    m_shown.append({confirmation.windowTitle, confirmation.text, confirmation.informativeText,
                    confirmation.destructiveButton});
    m_answer = std::move(answered);
    // Closing from the application counts as "Cancel"; once the box has been answered this does
    // nothing. The closure points at this presenter, which must outlive it.
    return [this] {
        if (m_answer)
            answer(false);
    };
}

DialogPresenter::Close ScriptedDialogs::alert(QWidget *, const QString &windowTitle,
                                              const QString &text, std::function<void()> dismissed)
{
    if (m_dismiss)
        qFatal("a second alert while one is open");
    m_shown.append({windowTitle, text, {}, {}});
    m_dismiss = std::move(dismissed);
    return [this] {
        if (m_dismiss)
            dismissAlert();
    };
}

void ScriptedDialogs::answer(bool destructive)
{
    QVERIFY2(m_answer, "no confirmation is open");
    // Emptied before the call, so that the callback may open the next confirmation without hitting
    // the fatal check.
    std::exchange(m_answer, {})(destructive);
}

void ScriptedDialogs::dismissAlert()
{
    QVERIFY2(m_dismiss, "no alert is open");
    std::exchange(m_dismiss, {})();
}
