#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QProgressBar;
class QPushButton;
class Transfer;
class TransferManager;

// The strip under the main window's detail column while transfers are active or failures are
// unseen: the earliest active transfer with its progress, "1 transfer failed" or "3 transfers
// failed" while the queue counts unseen failures, the number of active transfers when there are
// two or more, and "Show All". It follows only the queue's counts and that one transfer, whose
// progress it shows at most every kProgressInterval (a label's new text lays out the main
// window). GUI thread.
class TransfersBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProgressInterval{100};

    explicit TransfersBar(TransferManager *transfers, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *nameLabel() const { return m_name; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressText; }
    QLabel *countLabel() const { return m_count; }
    QLabel *failuresLabel() const { return m_failures; }
    QPushButton *showAllButton() const { return m_showAll; }

Q_SIGNALS:
    // "Show All" was pressed: the shell opens the transfers window.
    void showAllRequested();

private:
    void followFirstActive();
    void updateTransfer();
    void updateFailures();

    TransferManager *m_transfers;
    QPointer<Transfer> m_shown;
    QLabel *m_icon;
    QLabel *m_name;
    QProgressBar *m_progress;
    QLabel *m_progressText;
    QLabel *m_count;
    QLabel *m_failureIcon;
    QLabel *m_failures;
    QPushButton *m_showAll;
    QTimer m_progressTimer;
};
