#pragma once

#include <QWidget>

#include <memory>

class FilePanels;
class QLabel;
class QPushButton;
class QSpinBox;
class TransferManager;

// The General tab: how many transfers run at once (1 to 10), the size above which uploads go up
// in parts (50 to 1000 MB in steps of 50) and the folder the download panel starts in. Each is a
// user default written the moment the user changes it; showing the pane writes nothing, and a
// stored value outside a range shows clamped until the user changes it. GUI thread.
class GeneralPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr char kMultipartThresholdKey[] = "multipartThresholdMB";
    static constexpr char kDownloadFolderKey[] = "downloadFolder";
    static constexpr int kDefaultMultipartThresholdMB = 200;

    GeneralPane(TransferManager *transfers, std::shared_ptr<FilePanels> panels,
                QWidget *parent = nullptr);

    QSpinBox *concurrentTransfers() const { return m_concurrent; }
    QSpinBox *multipartThreshold() const { return m_threshold; }
    QLabel *downloadFolderLabel() const { return m_folder; }
    QPushButton *chooseButton() const { return m_choose; }
    QPushButton *resetButton() const { return m_reset; }
    // The stored folder as shown: "Ask every time" when none, the home folder as "~".
    static QString shownFolder(const QString &folder);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void showFolder();
    void chooseFolder();
    void storeFolder(const QString &folder);

    TransferManager *m_transfers;
    std::shared_ptr<FilePanels> m_panels;
    QSpinBox *m_concurrent;
    QSpinBox *m_threshold;
    QLabel *m_folder;
    QPushButton *m_choose;
    QPushButton *m_reset;
    QString m_folderText;
};
