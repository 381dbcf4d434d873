/*
 * Lays out the dialog that connects a new account or edits one, and keeps it in step with a single
 * ConnectAccountModel. Clicks on the method, test, connect and save buttons go straight to the
 * state; the state answers with changed, and refresh() then re-reads it to set the forms, buttons
 * and messages. The sheet closes through done(), whether Cancel or the state's dismissRequested
 * asked for it, and there the state is cut off before the secret fields are emptied. The
 * destructor also covers a sheet that is deleted without having been closed.
 */
#include "ui/onboarding/connectaccountsheet.h"

#include "ui/common/busyindicator.h"
#include "ui/common/helpbutton.h"
#include "ui/common/sheetframe.h"
#include "ui/common/statusline.h"
#include "ui/common/textstyle.h"
#include "ui/model/connectaccountmodel.h"
#include "ui/onboarding/cloudflareform.h"
#include "ui/onboarding/manualform.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A row wrapping one status line, with the gap above it inside, so hiding the row hides both.
QWidget *spacedRow(QWidget *content, int spaceAbove, QWidget *parent)
{
    // The status line was created as a child of the sheet; adding it to this layout moves it under
    // the row, which from then on shows, hides and deletes it.
    auto *row = new QWidget(parent);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, spaceAbove, 0, 0);
    layout->addWidget(content);
    return row;
}

} // namespace

// Members are initialised in the order the header declares them, so m_state has to stay ahead of
// the two forms, which are handed it here. A value in existing makes this an edit: the heading and
// the save button change their text, and the subtitle and method picker are hidden for the life of
// the sheet. The closing refresh() touches both message rows, so it must come after they are
// created.
ConnectAccountSheet::ConnectAccountSheet(AppModel *model, ShellServices services,
                                         const std::optional<Account> &existing, QWidget *parent)
    : QDialog(parent), m_existing(existing), m_state(new ConnectAccountModel(model, existing)),
      m_title(new QLabel(this)), m_subtitle(new QLabel(this)),
      m_help(new HelpButton(HelpTopic::GettingStarted, services.windows.get(), this)),
      m_methodPicker(new QWidget(this)),
      m_cloudflareMethod(SheetFrame::button(QStringLiteral("Sign in via Cloudflare"), this)),
      m_manualMethod(SheetFrame::button(QStringLiteral("S3 Keys"), this)),
      m_cloudflareForm(new CloudflareForm(m_state, services, this)),
      m_manualForm(new ManualForm(m_state, this)), m_testResult(new StatusLine(this)),
      m_error(new StatusLine(this)),
      m_test(SheetFrame::button(QStringLiteral("Test Connection"), this)),
      m_testBusy(new BusyIndicator(this)), m_connectBusy(new BusyIndicator(this)),
      m_progressText(new QLabel(this)),
      m_cancel(SheetFrame::button(QStringLiteral("Cancel"), this)),
      m_connect(SheetFrame::defaultButton(QStringLiteral("Connect"), this)),
      m_save(SheetFrame::defaultButton(
          existing ? QStringLiteral("Save") : QStringLiteral("Add Account"), this))
{
    // The heading names the sheet; the window's own title stays plain, so the name shows once.
    setWindowTitle(QStringLiteral("Cairnbox"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    // Header.
    m_title->setText(existing ? QStringLiteral("Edit Account")
                              : QStringLiteral("Connect R2 Account"));
    setTextStyle(m_title, TextStyle::Title3);
    m_subtitle->setText(
        QStringLiteral("Takes about a minute. You'll need access to your Cloudflare dashboard."));
    setTextStyle(m_subtitle, TextStyle::Caption);
    setSecondaryColor(m_subtitle);
    m_subtitle->setVisible(!existing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    header->addLayout(titles, 1);
    header->addWidget(m_help, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(14);

    // Method picker: two halves of one control.
    auto *group = new QButtonGroup(this);
    auto *segments = new QHBoxLayout(m_methodPicker);
    // The 16 px gap below belongs to the picker itself, so an edit, which hides the picker, loses
    // the gap with it.
    segments->setContentsMargins(0, 0, 0, 16);
    segments->setSpacing(0);
    for (QPushButton *segment : {m_cloudflareMethod, m_manualMethod}) {
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A QButtonGroup is exclusive by default, so checking one half unchecks the other.
        group->addButton(segment);
        segments->addWidget(segment);
    }
    // One control of two halves: a shared frame, the chosen half filled with the accent.
    const QString segment = QStringLiteral(
        "QPushButton { border: 1px solid palette(mid); background: palette(button);"
        " padding: 4px 12px; %1 }"
        "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
        " border-color: palette(highlight); }");
    // The %1 takes the rules that differ between the halves. The left one drops its right border,
    // so the seam shows one line, the right half's left border, instead of two.
    m_cloudflareMethod->setStyleSheet(segment.arg(QStringLiteral(
        "border-top-left-radius: 5px; border-bottom-left-radius: 5px; border-right: none;")));
    m_manualMethod->setStyleSheet(segment.arg(
        QStringLiteral("border-top-right-radius: 5px; border-bottom-right-radius: 5px;")));
    m_methodPicker->setVisible(!existing);
    column->addWidget(m_methodPicker);

    // Forms.
    column->addWidget(m_cloudflareForm);
    column->addWidget(m_manualForm);

    // Result and error lines.
    m_testResultRow = spacedRow(m_testResult, 10, this);
    column->addWidget(m_testResultRow);
    m_error->setSelectable(true);
    m_errorRow = spacedRow(m_error, 10, this);
    column->addWidget(m_errorRow);

    // Buttons.
    setTextStyle(m_progressText, TextStyle::Caption);
    setSecondaryColor(m_progressText);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 18, 0, 0);
    buttons->addWidget(m_test);
    buttons->addWidget(m_testBusy);
    buttons->addWidget(m_connectBusy);
    buttons->addWidget(m_progressText);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_connect);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // The state is the receiver of the connections made with it, so they end when it is destroyed
    // and the captured raw pointer is not used after that.
    ConnectAccountModel *state = m_state;
    connect(m_cloudflareMethod, &QPushButton::clicked, state,
            [state] { state->setMethod(ConnectAccountModel::Method::Cloudflare); });
    connect(m_manualMethod, &QPushButton::clicked, state,
            [state] { state->setMethod(ConnectAccountModel::Method::Manual); });
    connect(m_test, &QPushButton::clicked, state, &ConnectAccountModel::test);
    connect(m_connect, &QPushButton::clicked, state, &ConnectAccountModel::connect);
    connect(m_save, &QPushButton::clicked, state, &ConnectAccountModel::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(state, &ConnectAccountModel::changed, this, &ConnectAccountSheet::refresh);
    connect(state, &ConnectAccountModel::dismissRequested, this, &QDialog::accept);
    refresh();
}

ConnectAccountSheet::~ConnectAccountSheet()
{
    // Null if the state was destroyed first. After a normal close this is a second sheetClosed()
    // call, because done() has already made one.
    if (m_state)
        m_state->sheetClosed();
}

// The account as it was copied when the sheet was built, or empty when a new one is being added.
// The reference is valid for as long as the sheet.
const std::optional<Account> &ConnectAccountSheet::existing() const
{
    return m_existing;
}

// QDialog's accept(), reject() and the window's close button all end here, so the cleanup has one
// place and runs for each of them.
void ConnectAccountSheet::done(int result)
{
    // The token and the secret leave the widgets and the state as the sheet closes; a running
    // connect or test keeps only the copy it took.
    if (m_state) {
        // Disconnecting comes first so that a changed signal raised from sheetClosed() onwards no
        // longer reaches refresh(), and a late dismissRequested cannot close the sheet again.
        m_state->disconnect(this);
        m_state->sheetClosed();
    }
    m_cloudflareForm->tokenField()->clear();
    // clear() does not emit textEdited, the signal ManualForm listens to, so emptying this field
    // sends nothing to the state.
    m_manualForm->secretField()->clear();
    QDialog::done(result);
}

// Runs at the end of the constructor and on each changed signal, so the state exists whenever it
// is dereferenced here.
void ConnectAccountSheet::refresh()
{
    const ConnectAccountModel &state = *m_state;
    const bool cloudflare = state.isCloudflareFlow();
    // setChecked() does not emit clicked, so this cannot loop back into setMethod(). When the
    // choice moves from Cloudflare to Manual, the exclusive group ignores the setChecked(false) on
    // its checked button; it is the setChecked(true) on the next line that moves the mark.
    m_cloudflareMethod->setChecked(state.method() == ConnectAccountModel::Method::Cloudflare);
    m_manualMethod->setChecked(state.method() == ConnectAccountModel::Method::Manual);
    m_help->setTopic(cloudflare ? HelpTopic::GettingStarted : HelpTopic::S3Keys);

    m_cloudflareForm->setVisible(cloudflare);
    m_manualForm->setVisible(!cloudflare);
    if (cloudflare)
        m_cloudflareForm->refresh();
    else
        m_manualForm->refresh();

    m_testResultRow->setVisible(state.testResult().has_value());
    if (state.testResult()) {
        m_testResult->set(state.testOK() ? Symbol::CheckmarkCircle : Symbol::XMarkCircle,
                          state.testOK() ? StatusColor::kGreen : StatusColor::kRed,
                          *state.testResult());
    }
    m_errorRow->setVisible(state.errorMessage().has_value());
    if (state.errorMessage()) {
        m_error->set(Symbol::ExclamationmarkOctagon, StatusColor::kRed, *state.errorMessage());
    }

    m_test->setVisible(!cloudflare);
    // A running test disables its own button, so a second one cannot be started from here until
    // the first has ended.
    m_test->setEnabled(state.canTest() && !state.isTesting());
    m_testBusy->setVisible(!cloudflare && state.isTesting());
    m_connectBusy->setVisible(state.isConnecting());
    m_progressText->setVisible(state.isConnecting());
    m_progressText->setText(state.progressText());
    m_connect->setVisible(cloudflare);
    m_connect->setEnabled(state.canConnect() && !state.isConnecting());
    // Connect and Save share the right end of the button row; their conditions are opposites, so
    // one of them is visible at a time.
    m_save->setVisible(!cloudflare);
    m_save->setEnabled(state.canSave());
    // One default at a time: Return means the visible form's primary action.
    (cloudflare ? m_connect : m_save)->setDefault(true);
}
