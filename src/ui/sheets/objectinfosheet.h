#pragma once

#include "ui/model/browseritem.h"
#include "ui/model/objectinfo.h"
#include "ui/model/shellservices.h"

#include <QDialog>

class BrowserModel;
class ElidedLabel;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

// Shows one listed file or folder of the browser's bucket: its key and, for a file, size, date,
// ETag and (once the server's head reply is in) its content type, and copies a download link of a
// chosen lifetime. A view of an ObjectInfo, whose requests end with the sheet. GUI thread.
class ObjectInfoSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    // The lifetimes offered for a link, in seconds; an hour is chosen first.
    static const QList<std::pair<QString, int>> &expiryOptions();

    ObjectInfoSheet(BrowserModel *browser, ShellServices services, const BrowserItem &item,
                    QWidget *parent = nullptr);
    ~ObjectInfoSheet() override;

    const BrowserItem &item() const { return m_info.item(); }
    // The value beside a label ("Key", "Size", ...); empty when the row is not shown.
    QString value(const QString &label) const;
    ElidedLabel *nameLabel() const { return m_name; }
    QComboBox *expiryPicker() const { return m_expiry; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addRow(const QString &label, const QString &value, bool monospaced);
    void showInfo();

    ObjectInfo m_info;
    bool m_started = false;
    bool m_showsContentType = false;
    QGridLayout *m_grid;
    ElidedLabel *m_name;
    QComboBox *m_expiry = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_done;
};
