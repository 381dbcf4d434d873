#pragma once

#include "core/async/taskguard.h"

#include "core/accounts/account.h"
#include "core/s3/bucket.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stop_token>

class AppModel;
class BusyIndicator;
class QGridLayout;
class QLabel;
class QPushButton;

// Shows a bucket's endpoint, creation date and location (asked for as the sheet opens), and on
// "Calculate" counts its objects and their total size page by page. Both requests end with the
// sheet: closing it stops them and nothing they return is shown. Failures are silent. GUI thread.
class BucketInfoSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    BucketInfoSheet(AppModel *model, const Account &account, const Bucket &bucket,
                    QWidget *parent = nullptr);
    ~BucketInfoSheet() override;

    const Account &account() const { return m_account; }
    const Bucket &bucket() const { return m_bucket; }

    // The value shown beside a label ("Endpoint", "Created", "Location"); empty when the row is
    // not shown.
    QString value(const QString &label) const;
    QLabel *contentsLabel() const { return m_contents; }
    QPushButton *calculateButton() const { return m_calculate; }
    BusyIndicator *countingIndicator() const { return m_counting; }
    QPushButton *doneButton() const { return m_done; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void calculate();
    void showContents();
    static QCoro::Task<> fetchLocation(BucketInfoSheet *sheet, std::stop_token stop);
    static QCoro::Task<> count(BucketInfoSheet *sheet, std::stop_token stop);

    AppModel *m_model;
    Account m_account;
    Bucket m_bucket;
    std::optional<QString> m_location;
    struct Stats
    {
        qint64 count = 0;
        qint64 bytes = 0;
    };
    std::optional<Stats> m_stats;
    bool m_isCalculating = false;
    bool m_started = false;
    // Requested when the sheet closes: the location request and the count end with it.
    TaskGuard m_lifetime;

    QGridLayout *m_grid;
    QLabel *m_locationValue;
    QLabel *m_contents;
    BusyIndicator *m_counting;
    QLabel *m_countingText;
    QPushButton *m_calculate;
    QPushButton *m_done;
};
