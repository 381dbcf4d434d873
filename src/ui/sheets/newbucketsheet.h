#pragma once

#include "core/accounts/account.h"

#include <QDialog>

#include <optional>

class AppModel;
class BusyIndicator;
class ElidedLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks AppModel to create a bucket in `account`: its name (checked against the bucket name rule
// before anything is sent) and a location hint. On success (the account's list reloaded, the new
// bucket selected) the sheet closes; a failure shows in red inside the sheet. The request runs on
// when the sheet is cancelled, and still selects its bucket. GUI thread.
class NewBucketSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    NewBucketSheet(AppModel *model, const Account &account, QWidget *parent = nullptr);

    const Account &account() const { return m_account; }
    // 3 to 63 lowercase letters, digits and hyphens, a letter or digit at each end; as typed.
    static bool isValidName(const QString &name);
    // The picker's label of each hint, in the hints' order.
    static QString label(R2LocationHint hint);

    ElidedLabel *title() const { return m_title; }
    QLineEdit *nameField() const { return m_name; }
    QComboBox *locationPicker() const { return m_location; }
    QLabel *errorLabel() const { return m_error; }
    BusyIndicator *busyIndicator() const { return m_busy; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *createButton() const { return m_create; }

private:
    void create();
    void showCreation();
    void updateButton();

    AppModel *m_model;
    Account m_account;
    // The name this sheet asked for: only that creation's end is this sheet's.
    std::optional<QString> m_asked;
    bool m_isCreating = false;
    ElidedLabel *m_title;
    QLineEdit *m_name;
    QComboBox *m_location;
    QLabel *m_error;
    BusyIndicator *m_busy;
    QPushButton *m_cancel;
    QPushButton *m_create;
};
