/*
 * Builds the widgets once, then keeps them and a ConnectAccountModel in step: user input goes
 * straight to the model, and refresh() writes the model's state back into the widgets. What a
 * pasted token looks like and whether an account ID is malformed are the model's judgement; the
 * form only words and colours the answer. Edits are taken from signals that code-made changes
 * don't raise, except the options toggle, which refresh() blocks. The class calls refresh() itself
 * only at the end of construction, so later model changes show when its owner calls it.
 */
#include "ui/onboarding/cloudflareform.h"

#include "core/accounts/cloudflareauth.h"
#include "ui/common/linkbutton.h"
#include "ui/common/statusline.h"
#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"
#include "ui/common/urlopener.h"
#include "ui/model/clipboard.h"
#include "ui/model/connectaccountmodel.h"
#include "ui/model/windows.h"
#include "ui/onboarding/steprow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPickerMaxWidth = 320;

// Inside a dialog a push button is auto-default, so Enter in a text field could click Paste or the
// dashboard button. Turning that off leaves Enter to the dialog's own default button.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

// Read from the palette at each call, so hints set again by refresh() take the colours in force at
// that moment.
QColor secondary(const QWidget *widget)
{
    return widget->palette().color(QPalette::PlaceholderText);
}

// QLineEdit::setText moves the cursor to the end and drops the undo history. When the model merely
// echoes what was typed the texts are equal and the field is left alone, so typing in the middle
// of a value isn't disturbed.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

// Members are initialised in the header's order, and some are parents of later ones: m_accountHint
// of m_where, m_pickerRow of m_picker, m_options of m_name and m_jurisdiction. Moving a child's
// declaration above its parent's would pass an uninitialised pointer.
CloudflareForm::CloudflareForm(ConnectAccountModel *state, ShellServices services, QWidget *parent)
    : QWidget(parent),
      m_state(state), m_steps{new StepRow(1, QStringLiteral("Create an API token"), this),
                              new StepRow(2, QStringLiteral("Paste the Token value"), this),
                              new StepRow(3, QStringLiteral("Enter your Account ID"), this)},
      m_dashboard(plainButton(QStringLiteral("Open Cloudflare Dashboard"), this)),
      m_guide(new LinkButton(QStringLiteral("Step-by-step guide"), this)),
      m_token(new QLineEdit(this)), m_paste(plainButton(QStringLiteral("Paste"), this)),
      m_tokenHint(new StatusLine(this)), m_account(new QLineEdit(this)),
      m_accountWarning(new StatusLine(this)), m_accountHint(new QWidget(this)),
      m_where(new LinkButton(QStringLiteral("Where to find it"), m_accountHint)),
      m_pickerRow(new QWidget(this)), m_picker(new QComboBox(m_pickerRow)),
      m_optionsToggle(new QToolButton(this)), m_options(new QWidget(this)),
      m_name(new QLineEdit(m_options)), m_jurisdiction(new QComboBox(m_options))
{
    // Step 1: the dashboard.
    auto *instruction = new StatusLine(this);
    instruction->set({}, secondary(this),
                     QStringLiteral("In the dashboard click **Create Account API token**, choose "
                                    "**Admin Read & Write** (or Object Read & Write for files "
                                    "only), then **Create API Token**."),
                     true);
    m_steps[0]->addContent(instruction);
    m_dashboard->setIcon(symbolIcon(Symbol::ArrowUpRightSquare));
    auto *links = new QHBoxLayout;
    links->setSpacing(12);
    links->addWidget(m_dashboard);
    links->addWidget(m_guide);
    links->addStretch();
    m_steps[0]->addContent(links);

    // Step 2: the token.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(QStringLiteral("Token value (shown once by Cloudflare)"));
    m_token->setAccessibleName(QStringLiteral("Token value"));
    auto *tokenRow = new QHBoxLayout;
    tokenRow->addWidget(m_token, 1);
    tokenRow->addWidget(m_paste);
    m_steps[1]->addContent(tokenRow);
    m_steps[1]->addContent(m_tokenHint);

    // Step 3: the account.
    m_account->setPlaceholderText(QStringLiteral("32 characters, or paste the S3 endpoint URL"));
    m_account->setAccessibleName(QStringLiteral("Account ID"));
    m_steps[2]->addContent(m_account);
    // Set once, since the wording never varies; refresh() only shows or hides the line.
    m_accountWarning->set(Symbol::ExclamationmarkTriangle, StatusColor::kOrange,
                          QStringLiteral("An Account ID is exactly 32 hex characters (0\u20139, "
                                         "a\u2013f)."));
    m_steps[2]->addContent(m_accountWarning);
    auto *where = new QHBoxLayout(m_accountHint);
    where->setContentsMargins(0, 0, 0, 0);
    where->setSpacing(4);
    auto *whereText = new QLabel(
        markdownToLabelHtml(QStringLiteral("On the R2 overview page under **Account Details**.")),
        m_accountHint);
    whereText->setTextFormat(Qt::RichText);
    setTextStyle(whereText, TextStyle::Caption);
    setSecondaryColor(whereText);
    setTextStyle(m_where, TextStyle::Caption);
    where->addWidget(whereText);
    where->addWidget(m_where);
    where->addStretch();
    m_steps[2]->addContent(m_accountHint);
    auto *pickerLayout = new QHBoxLayout(m_pickerRow);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(new QLabel(QStringLiteral("Account"), m_pickerRow));
    // The picker takes the row's spare width up to this cap, and the stretch added after it
    // absorbs the rest, which keeps it at the left beside its label.
    m_picker->setMaximumWidth(kPickerMaxWidth);
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pickerLayout->addWidget(m_picker, 1);
    pickerLayout->addStretch();
    m_steps[2]->addContent(m_pickerRow);

    // Options.
    m_optionsToggle->setText(QStringLiteral("Options"));
    m_optionsToggle->setCheckable(true);
    m_optionsToggle->setAutoRaise(true);
    m_optionsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A disclosure, not a toggle: no pressed look while open.
    m_optionsToggle->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    setTextStyle(m_optionsToggle, TextStyle::Callout);
    auto *optionsForm = new QFormLayout(m_options);
    optionsForm->setContentsMargins(0, 6, 0, 0);
    optionsForm->addRow(QStringLiteral("Display Name"), m_name);
    // The enum value travels as the item's data, so both the handler below and refresh() go by
    // value and the order of the rows is free to change.
    for (const R2Jurisdiction jurisdiction : allJurisdictions())
        m_jurisdiction->addItem(ConnectAccountModel::jurisdictionLabel(jurisdiction),
                                int(jurisdiction));
    optionsForm->addRow(QStringLiteral("Jurisdiction"), m_jurisdiction);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    for (StepRow *step : m_steps)
        column->addWidget(step);
    // A group of its own, so the toggle and its panel sit closer than the column's spacing of 16.
    // The gap of 6 between them is the panel's own top margin and vanishes when the panel is
    // hidden.
    auto *optionsGroup = new QVBoxLayout;
    optionsGroup->setSpacing(0);
    optionsGroup->addWidget(m_optionsToggle, 0, Qt::AlignLeft);
    optionsGroup->addWidget(m_options);
    column->addLayout(optionsGroup);

    ConnectAccountModel *model = m_state;
    // The lambda keeps its own copy of the services, and their shared pointers stay alive as long
    // as the connection. The step counts as opened even when there is no URL opener.
    connect(m_dashboard, &QPushButton::clicked, this, [model, services] {
        if (services.urls)
            services.urls->open(CloudflareAuth::r2TokenPageURL());
        model->setOpenedDashboard();
    });
    // The windows pointer is copied here too, so it has to be set before the form is built; one
    // filled in later isn't seen and the help links do nothing.
    const auto openHelp = [services](HelpTopic topic) {
        if (services.windows)
            services.windows->openHelp(topic);
    };
    connect(m_guide, &QPushButton::clicked, this,
            [openHelp] { openHelp(HelpTopic::CreatingToken); });
    connect(m_where, &QPushButton::clicked, this, [openHelp] { openHelp(HelpTopic::AccountID); });
    // The clipboard text goes to the model, not into the field, which shows it at the next
    // refresh().
    connect(m_paste, &QPushButton::clicked, this, [model, services] {
        if (services.clipboard)
            model->pasteToken(services.clipboard->text());
    });
    // textEdited is raised by the user's edits but not by setText(), so the values refresh()
    // writes don't come back to the model as input.
    connect(m_token, &QLineEdit::textEdited, model, &ConnectAccountModel::setApiToken);
    connect(m_account, &QLineEdit::textEdited, model, &ConnectAccountModel::editAccountID);
    // Normalising waits for Enter or loss of focus, so the text isn't rewritten under the user in
    // the middle of typing.
    connect(m_account, &QLineEdit::editingFinished, model,
            &ConnectAccountModel::normalizeAccountField);
    connect(m_name, &QLineEdit::textEdited, model, &ConnectAccountModel::setName);
    // activated is raised by a user's choice only, even of the row already current;
    // currentIndexChanged would also report the rebuilding of the list in refresh().
    connect(m_picker, &QComboBox::activated, this, [this, model](int index) {
        model->setSelectedCFAccountID(m_picker->itemData(index).toString());
    });
    connect(m_jurisdiction, &QComboBox::activated, this, [this, model](int index) {
        model->setJurisdiction(R2Jurisdiction(m_jurisdiction->itemData(index).toInt()));
    });
    // Unlike the signals above, toggled is raised by setChecked() as well, hence the blocker in
    // refresh().
    connect(m_optionsToggle, &QToolButton::toggled, model, &ConnectAccountModel::setShowOptions);
    // Comes last because it touches nearly every widget, and it gives the hints, visibility and
    // arrow their first values.
    refresh();
}

void CloudflareForm::refresh()
{
    const ConnectAccountModel &state = *m_state;
    // A token in the field also completes the first step, so someone who already had one and
    // pastes it without opening the dashboard isn't left with an open step above a filled one.
    m_steps[0]->setDone(state.openedDashboard() || !state.apiToken().isEmpty());
    m_steps[1]->setDone(state.tokenStepDone());
    m_steps[2]->setDone(state.accountStepDone());

    setTextKeepingCursor(m_token, state.apiToken());
    setMonospaced(m_token, !state.apiToken().isEmpty());
    // Each case sets the whole line, icon and colour included, so nothing of the former hint
    // remains. There is no default: a new TokenHint value without a case would leave the old hint
    // standing.
    switch (state.tokenHint()) {
    case ConnectAccountModel::TokenHint::Empty:
        m_tokenHint->set({}, secondary(this),
                         QStringLiteral("It's the first value on the page after you create the "
                                        "token. Cairnbox derives S3 keys from it locally and "
                                        "doesn't keep the token itself."),
                         true);
        break;
    case ConnectAccountModel::TokenHint::Verified:
        m_tokenHint->set(Symbol::CheckmarkCircle, StatusColor::kGreen,
                         QStringLiteral("Token verified with Cloudflare"));
        break;
    case ConnectAccountModel::TokenHint::LooksLikeToken:
        m_tokenHint->set({}, secondary(this),
                         QStringLiteral("Looks like a token. It will be checked when you click "
                                        "Connect."),
                         true);
        break;
    case ConnectAccountModel::TokenHint::AccessKeyID:
        m_tokenHint->set(Symbol::ExclamationmarkTriangle, StatusColor::kOrange,
                         QStringLiteral("That's 32 hex characters \u2014 probably the **Access Key "
                                        "ID** (or your Account ID). Paste the **Token value** "
                                        "instead."),
                         true);
        break;
    case ConnectAccountModel::TokenHint::SecretAccessKey:
        m_tokenHint->set(Symbol::ExclamationmarkTriangle, StatusColor::kOrange,
                         QStringLiteral("That looks like a **Secret Access Key**. Paste the "
                                        "**Token value**, or switch to the S3 Keys tab to use the "
                                        "key pair."),
                         true);
        break;
    case ConnectAccountModel::TokenHint::Unknown:
        m_tokenHint->set(Symbol::ExclamationmarkTriangle, StatusColor::kOrange,
                         QStringLiteral("That doesn't look like a Cloudflare API token."), true);
        break;
    }

    setTextKeepingCursor(m_account, state.accountID());
    setMonospaced(m_account, !state.accountID().isEmpty());
    // The warning and the hint share one place under the field: exactly one of them is shown, by
    // the same flag.
    m_accountWarning->setVisible(state.accountFieldMalformed());
    m_accountHint->setVisible(!state.accountFieldMalformed());

    m_pickerRow->setVisible(state.showsAccountPicker());
    {
        // The list is rebuilt at each refresh, and clearing and filling it moves the current index
        // on the way; the blocker hides those steps from listeners. The selection is then restored
        // by account ID: with accounts a and b and b selected, findData gives 1. An ID not in the
        // list gives -1, which leaves the picker with no row chosen.
        const QSignalBlocker blocker(m_picker);
        m_picker->clear();
        for (const CloudflareAuth::CloudflareAccount &account : state.cfAccounts())
            m_picker->addItem(account.name, account.id);
        m_picker->setCurrentIndex(m_picker->findData(state.selectedCFAccountID()));
    }

    {
        // Without this, showing the model's value would call setShowOptions() on the model again
        // from inside its own refresh.
        const QSignalBlocker blocker(m_optionsToggle);
        m_optionsToggle->setChecked(state.showOptions());
    }
    m_optionsToggle->setArrowType(state.showOptions() ? Qt::DownArrow : Qt::RightArrow);
    m_options->setVisible(state.showOptions());
    setTextKeepingCursor(m_name, state.name());
    // The default appears only as a placeholder while the name is empty, so it is never mistaken
    // for a name the user typed.
    m_name->setPlaceholderText(state.defaultName());
    // Needs no blocker, as this form listens to activated alone, which setCurrentIndex() doesn't
    // raise.
    m_jurisdiction->setCurrentIndex(m_jurisdiction->findData(int(state.jurisdiction())));
}
