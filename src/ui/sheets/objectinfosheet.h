#pragma once

#include "core/async/taskguard.h"

#include "ui/model/browseritem.h"
#include "ui/model/shellservices.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <stop_token>

class AppModel;
class Sleeper;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

// Shows one listed file or folder: its key and, for a file, size, date, ETag and (once the
// server's head reply is in) its content type, and copies a download link of a chosen lifetime.
// The head request ends with the sheet; the "Copied!" reset runs its two seconds regardless and
// touches the sheet only while it exists. Failures are silent. GUI thread.
class ObjectInfoSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    // The lifetimes offered for a link, in seconds; an hour is chosen first.
    static const QList<std::pair<QString, int>> &expiryOptions();

    ObjectInfoSheet(AppModel *model, ShellServices services, const BrowserItem &item,
                    QWidget *parent = nullptr);
    ~ObjectInfoSheet() override;

    const BrowserItem &item() const { return m_item; }
    // The value beside a label ("Key", "Size", ...); empty when the row is not shown.
    QString value(const QString &label) const;
    QComboBox *expiryPicker() const { return m_expiry; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addRow(const QString &label, const QString &value, bool monospaced);
    void copyLink();
    void setCopied(bool copied);
    static QCoro::Task<> fetchHead(ObjectInfoSheet *sheet, std::stop_token stop);
    static QCoro::Task<> resetCopied(QPointer<ObjectInfoSheet> sheet,
                                     std::shared_ptr<Sleeper> sleeper, std::stop_token stop);

    AppModel *m_model;
    ShellServices m_services;
    BrowserItem m_item;
    bool m_started = false;
    // Requested as the sheet closes: the head request ends with it.
    TaskGuard m_lifetime;
    QGridLayout *m_grid;
    QComboBox *m_expiry = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_done;
};
