#pragma once

#include "ui/model/shellservices.h"

#include <QWidget>

class AppModel;
class LinkButton;
class QPushButton;

// The first-run view, shown while no account is connected: the three steps of getting started,
// the button that opens the connect-account sheet, links to the setup guide and to R2's
// activation page, and where the keys are kept. Return presses "Connect Account…" while no
// dialog is open. GUI thread.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxColumnWidth = 680;

    WelcomeView(AppModel *model, ShellServices services, QWidget *parent = nullptr);

    QPushButton *connectButton() const { return m_connect; }
    LinkButton *setupGuide() const { return m_setupGuide; }
    LinkButton *activateLink() const { return m_activate; }
    QWidget *column() const { return m_column; }

private:
    QPushButton *m_connect;
    LinkButton *m_setupGuide;
    LinkButton *m_activate;
    QWidget *m_column;
};
