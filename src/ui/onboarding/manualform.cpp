/*
 * Shows the S3 key fields and passes what the user types to a ConnectAccountModel. Data runs in a
 * loop with two separate halves: edits reach the model through signals that fire for user input
 * alone, and refresh() copies the model's values back into the widgets without setting those
 * signals off. The owner of the form calls refresh() again whenever the model has changed.
 */
#include "ui/onboarding/manualform.h"

#include "ui/common/statusline.h"
#include "ui/common/textstyle.h"
#include "ui/onboarding/connectaccountmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

ManualForm::ManualForm(std::shared_ptr<ConnectAccountModel> state, QWidget *parent)
    : QWidget(parent), m_state(std::move(state)), m_name(new QLineEdit(this)),
      m_account(new QLineEdit(this)), m_jurisdiction(new QComboBox(this)),
      m_accessKey(new QLineEdit(this)), m_secret(new QLineEdit(this)),
      m_tokenWarning(new QWidget(this)),
      m_useSignIn(new QPushButton(QStringLiteral("Use Cloudflare Sign-in"), m_tokenWarning))
{
    m_name->setPlaceholderText(QStringLiteral("Cloudflare R2"));
    setMonospaced(m_account, true);
    for (const R2Jurisdiction jurisdiction : allJurisdictions())
        m_jurisdiction->addItem(ConnectAccountModel::jurisdictionLabel(jurisdiction),
                                int(jurisdiction));
    setMonospaced(m_accessKey, true);
    // The typed secret is masked. In an edit the placeholder is a fixed text seen while the field
    // is empty, so its bullets say nothing about the length of the stored secret.
    m_secret->setEchoMode(QLineEdit::Password);
    if (m_state->existing())
        m_secret->setPlaceholderText(
            QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022 (unchanged)"));

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    // The text and the sign-in button are both children of m_tokenWarning, so one setVisible() in
    // refresh() handles the pair.
    auto *warningText = new StatusLine(m_tokenWarning);
    warningText->set(Symbol::ExclamationmarkTriangle, StatusColor::kOrange,
                     QStringLiteral("That looks like an API token value, not a Secret Access "
                                    "Key."));
    // Push buttons in a QDialog are auto-default. With that off, Return goes to the dialog's
    // default button even while this one has the focus.
    m_useSignIn->setAutoDefault(false);
    setTextStyle(m_useSignIn, TextStyle::Caption);
    auto *warningRow = new QHBoxLayout(m_tokenWarning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->addWidget(warningText, 1, Qt::AlignVCenter);
    warningRow->addWidget(m_useSignIn, 0, Qt::AlignVCenter);

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Display Name"), m_name);
    form->addRow(QStringLiteral("Account ID"), m_account);
    form->addRow(QStringLiteral("Jurisdiction"), m_jurisdiction);
    form->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    form->addRow(divider);
    form->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    form->addRow(QStringLiteral("Access Key ID"), m_accessKey);
    form->addRow(QStringLiteral("Secret Access Key"), m_secret);
    form->addRow(m_tokenWarning);

    ConnectAccountModel *model = m_state.get();
    connect(m_name, &QLineEdit::textEdited, model, &ConnectAccountModel::setName);
    connect(m_account, &QLineEdit::textEdited, model, &ConnectAccountModel::setAccountID);
    connect(m_accessKey, &QLineEdit::textEdited, model, &ConnectAccountModel::setAccessKeyID);
    connect(m_secret, &QLineEdit::textEdited, model, &ConnectAccountModel::setSecretAccessKey);
    // activated fires when the user picks an entry, not when refresh() calls setCurrentIndex().
    // The enum value travels as an int in the item data, so the order of the entries does not
    // matter.
    connect(m_jurisdiction, &QComboBox::activated, this, [this, model](int index) {
        model->setJurisdiction(R2Jurisdiction(m_jurisdiction->itemData(index).toInt()));
    });
    connect(m_useSignIn, &QPushButton::clicked, model, &ConnectAccountModel::useCloudflareSignIn);
    refresh();
}

void ManualForm::refresh()
{
    const ConnectAccountModel &state = *m_state;
    // setText() moves the cursor to the end, so it is skipped when the text already matches.
    // Without the check, typing in the middle of a field would throw the cursor to the end after
    // each key, as the edit comes back through the model.
    const auto show = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    show(m_name, state.name());
    show(m_account, state.accountID());
    show(m_accessKey, state.accessKeyID());
    show(m_secret, state.secretAccessKey());
    // findData() gives -1 for a value that is not in the list, and the box then shows no
    // selection.
    m_jurisdiction->setCurrentIndex(m_jurisdiction->findData(int(state.jurisdiction())));
    m_tokenWarning->setVisible(state.showsTokenWarning());
}
