#pragma once

#include "core/accounts/account.h"
#include "core/s3/bucket.h"
#include "ui/model/bucketinfo.h"

#include <QDialog>

class AccountStore;
class BusyIndicator;
class QGridLayout;
class QLabel;
class QPushButton;

// Shows a bucket's endpoint, creation date and location (asked for as the sheet opens), and on
// "Calculate" its objects' count and total size: a view of a BucketInfo, whose requests end
// with the sheet. GUI thread.
class BucketInfoSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;

    BucketInfoSheet(AccountStore *accounts, const Account &account, const Bucket &bucket,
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

    const BucketInfo &info() const { return m_info; }

private:
    void showInfo();

    Account m_account;
    Bucket m_bucket;
    BucketInfo m_info;
    bool m_started = false;

    QGridLayout *m_grid;
    QLabel *m_locationValue;
    QLabel *m_contents;
    BusyIndicator *m_counting;
    QLabel *m_countingText;
    QPushButton *m_calculate;
    QPushButton *m_done;
};
