/*
 * Shows the model's state in the main window: the sidebar beside a column with the detail view
 * above the transfers bar, plus sheets, the delete confirmation and alerts. Model signals call the
 * update methods, which read the current state afresh. Those for the detail, sheet, confirmation
 * and alert compare it with what they last showed and return when nothing changed, so repeated
 * signals do no harm. What the user answers is written back to the model, whose signal leads to
 * the same update method again; the remembered state is therefore cleared before the model is.
 */
#include "ui/app/contentview.h"

#include "core/accounts/accountstore.h"
#include "core/transfers/transfermanager.h"
#include "ui/browser/browserview.h"
#include "ui/common/placeholderview.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/onboarding/connectaccountsheet.h"
#include "ui/onboarding/welcomeview.h"
#include "ui/sheets/bucketinfosheet.h"
#include "ui/sheets/newbucketsheet.h"
#include "ui/sheets/newfoldersheet.h"
#include "ui/sheets/objectinfosheet.h"
#include "ui/sheets/renamesheet.h"
#include "ui/sidebar/sidebarview.h"
#include "ui/transfers/transfersbar.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

ContentView::ContentView(AppModel *model, ShellServices services, QWidget *parent)
    : QWidget(parent), m_model(model), m_services(std::move(services)),
      m_dialogs(m_services.dialogs), m_splitter(new QSplitter(Qt::Horizontal, this)),
      m_sidebar(new SidebarView(model)), m_detailColumn(new QVBoxLayout), m_divider(new QFrame),
      m_transfersBar(new TransfersBar(model->transfers()))
{
    m_sidebar->setMinimumWidth(kSidebarMinimumWidth);
    m_sidebar->setMaximumWidth(kSidebarMaximumWidth);

    auto *detailColumn = new QWidget;
    m_detailColumn->setContentsMargins(0, 0, 0, 0);
    m_detailColumn->setSpacing(0);
    detailColumn->setLayout(m_detailColumn);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);
    // The divider and the bar go in first; updateDetail later inserts the detail at index 0, above
    // both.
    m_detailColumn->addWidget(m_divider);
    m_detailColumn->addWidget(m_transfersBar);

    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(detailColumn);
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kSidebarInitialWidth, 10 * kSidebarInitialWidth});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(model->browser(), &BrowserModel::bucketChanged, this, &ContentView::updateDetail);
    connect(model->accounts(), &AccountStore::accountsChanged, this, &ContentView::updateDetail);
    connect(model, &AppModel::bucketsByAccountChanged, this, &ContentView::updateDetail);
    connect(model->transfers(), &TransferManager::activeTransfersChanged, this,
            &ContentView::updateTransfersBar);
    connect(model->transfers(), &TransferManager::unseenFailureCountChanged, this,
            &ContentView::updateTransfersBar);
    connect(model, &AppModel::sheetChanged, this, &ContentView::updateSheet);
    connect(model, &AppModel::confirmDeleteBucketChanged, this, &ContentView::updateConfirmation);
    connect(model, &AppModel::alertMessageChanged, this, &ContentView::updateAlert);

    // The signals tell only of changes, so whatever the model already holds, such as a sheet or an
    // alert, is picked up here.
    updateDetail();
    updateTransfersBar();
    updateSheet();
    updateConfirmation();
    updateAlert();
}

ContentView::~ContentView() = default;

// The first account, but only when every account is known to have no buckets. With accounts A and
// B both listed as empty the result is A; if B has no entry yet, or has one bucket, the result is
// empty.
std::optional<Account> ContentView::accountWithoutBuckets() const
{
    const QList<Account> &accounts = m_model->accounts()->accounts();
    for (const Account &account : accounts) {
        const auto buckets = m_model->bucketsByAccount().constFind(account.id);
        if (buckets == m_model->bucketsByAccount().constEnd() || !buckets->isEmpty())
            return std::nullopt;
    }
    return accounts.isEmpty() ? std::nullopt : std::optional<Account>(accounts.first());
}

void ContentView::updateDetail()
{
    // The order decides: an open bucket wins over everything, and the account is looked up only
    // when neither of the first two cases applies.
    DetailKind kind = DetailKind::NoSelection;
    std::optional<Account> account;
    if (m_model->browser()->bucket()) {
        kind = DetailKind::Browser;
    } else if (m_model->accounts()->accounts().isEmpty()) {
        kind = DetailKind::Welcome;
    } else if ((account = accountWithoutBuckets())) {
        kind = DetailKind::NoBuckets;
    }
    // Going from one bucket to another gives Browser with no account both times, so the same
    // BrowserView stays. The account is compared because the placeholder names it: a different
    // empty account needs a new one.
    if (kind == m_detailKind && account == m_detailAccount)
        return;
    m_detailKind = kind;
    m_detailAccount = account;

    QWidget *detail = nullptr;
    switch (kind) {
    case DetailKind::Browser:
        detail = new BrowserView(m_model, m_services);
        break;
    case DetailKind::Welcome:
        detail = new WelcomeView(m_model, m_services);
        break;
    case DetailKind::NoBuckets: {
        auto *placeholder = new PlaceholderView(
            Symbol::ArchiveBox, QStringLiteral("No Buckets Yet"),
            QStringLiteral("\u201C") + account->name +
                QStringLiteral("\u201D is connected but has no buckets. Create one to start "
                               "uploading files."),
            QStringLiteral("Create Bucket\u2026"));
        // The account is captured by value, since the local one is gone by the time the button is
        // clicked.
        connect(placeholder, &PlaceholderView::buttonClicked, this,
                [this, owner = *account] { m_model->setSheet(AppSheet::newBucket(owner)); });
        detail = placeholder;
        break;
    }
    // None never comes out of the choice above; sharing this case still gives it a widget.
    case DetailKind::NoSelection:
    case DetailKind::None:
        detail = new PlaceholderView(
            Symbol::ArchiveBox, QStringLiteral("No Bucket Selected"),
            QStringLiteral("Choose a bucket in the sidebar to browse its contents."));
        break;
    }
    if (m_detail) {
        m_detailColumn->removeWidget(m_detail);
        // Deleted later, not now: the change may come from a signal of a widget inside the old
        // detail, whose code is still on the stack.
        m_detail->deleteLater();
    }
    m_detail = detail;
    // With stretch 1 the detail takes the height that the divider and the bar leave.
    m_detailColumn->insertWidget(0, m_detail, 1);
}

void ContentView::updateTransfersBar()
{
    // A failure the user has not seen keeps the bar: nothing else in this window tells of it.
    const TransferManager *transfers = m_model->transfers();
    // When the last transfer fails, the manager first signals that 0 are active and then that the
    // unseen count rose to 1. The second signal is what brings the bar back, so this method must
    // be connected to both.
    const bool shown = transfers->activeCount() > 0 || transfers->unseenFailureCount() > 0;
    m_divider->setVisible(shown);
    m_transfersBar->setVisible(shown);
}

// Call only while the model holds a sheet. The kind decides which of account, item and bucket must
// be set, and those are dereferenced unchecked; ConnectAccount alone passes its account on as an
// optional.
QDialog *ContentView::makeSheet()
{
    const AppSheet &sheet = *m_model->sheet();
    switch (sheet.kind()) {
    case AppSheet::Kind::ConnectAccount:
        return new ConnectAccountSheet(m_model, m_services, sheet.account(), this);
    case AppSheet::Kind::NewBucket:
        return new NewBucketSheet(m_model, *sheet.account(), this);
    case AppSheet::Kind::RenameItem:
        return new RenameSheet(m_model->browser(), *sheet.item(), QString(), this);
    case AppSheet::Kind::ObjectInfo:
        return new ObjectInfoSheet(m_model->browser(), m_services, *sheet.item(), this);
    case AppSheet::Kind::BucketInfo:
        return new BucketInfoSheet(m_model->accounts(), *sheet.account(), *sheet.bucket(), this);
    case AppSheet::Kind::NewFolder:
        return new NewFolderSheet(m_model->browser(), QStringLiteral("untitled folder"), this);
    }
    return nullptr;
}

void ContentView::updateSheet()
{
    // A sheet the settings window asked for is that window's to show.
    const std::optional<AppSheet> &asked = m_model->sheet();
    const bool ours = asked && asked->origin() == AppSheet::Origin::MainWindow;
    const QString id = ours ? asked->id() : QString();
    // The same id keeps the open dialog and what was typed in it. Once the dialog is closed
    // m_sheet is null, so the same sheet can be asked for again.
    if (m_sheet && id == m_sheetID)
        return;
    if (m_sheet) {
        // Replaced or withdrawn: this sheet's closing must not clear the new value.
        QDialog *old = std::exchange(m_sheet, nullptr);
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_sheetID = id;
    if (!ours)
        return;
    m_sheet = makeSheet();
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, this, [this, dialog = m_sheet] {
        if (m_sheet != dialog)
            return;
        // Cleared before setSheet below: the sheetChanged it causes runs updateSheet, which must
        // find no dialog left to close. The dialog is still emitting its signal, hence the
        // deferred delete.
        m_sheet = nullptr;
        dialog->deleteLater();
        m_model->setSheet(std::nullopt);
    });
    // Returns at once; the outcome arrives through finished.
    m_sheet->open();
}

void ContentView::updateConfirmation()
{
    const std::optional<AppModel::BucketDeletion> pending = m_model->confirmDeleteBucket();
    if (pending == m_confirmationShown)
        return;
    // Ties an answer to its box. If the box for bucket A has number 1 and bucket B then becomes
    // pending, the number is 2, and a late answer about A does nothing. It is raised before the
    // old box is closed, so an answer caused by that closing is ignored too.
    const int generation = ++m_confirmationGeneration;
    // Another bucket pending while a box is up replaces the box: the answer must be about the
    // bucket whose name the user read.
    if (m_closeConfirmation)
        std::exchange(m_closeConfirmation, {})();
    m_confirmationShown = pending;
    if (!pending)
        return;
    DialogPresenter::Confirmation confirmation{
        QStringLiteral("Cairnbox"),
        QStringLiteral("Delete bucket \u201C") + pending->bucket.name + QStringLiteral("\u201D?"),
        QStringLiteral("The bucket must be empty. This cannot be undone."),
        QStringLiteral("Delete Bucket")};
    m_closeConfirmation =
        m_dialogs->confirm(this, confirmation, [this, generation](bool deleteBucket) {
            if (generation != m_confirmationGeneration)
                return;
            m_closeConfirmation = {};
            // With this empty, the update that follows setConfirmDeleteBucket below finds nothing
            // pending and nothing shown, and returns.
            m_confirmationShown.reset();
            // Asked of the model again and copied: if the request was withdrawn meanwhile, nothing
            // is deleted even on a yes.
            const std::optional<AppModel::BucketDeletion> deletion = m_model->confirmDeleteBucket();
            if (deleteBucket && deletion)
                m_model->deleteBucket(deletion->bucket, deletion->account);
            m_model->setConfirmDeleteBucket(std::nullopt);
        });
}

void ContentView::updateAlert()
{
    const std::optional<QString> &message = m_model->alertMessage();
    // The same text raised again while its box is up opens no second one.
    if (message == m_alertShown)
        return;
    // As with the confirmation, raised before the old box closes, so its callback cannot clear the
    // message that replaced it.
    const int generation = ++m_alertGeneration;
    if (m_closeAlert)
        std::exchange(m_closeAlert, {})();
    m_alertShown = message;
    if (!message)
        return;
    m_closeAlert = m_dialogs->alert(this, QStringLiteral("Cairnbox"), *message, [this, generation] {
        if (generation != m_alertGeneration)
            return;
        m_closeAlert = {};
        // Forgotten before the model is cleared, so the update this triggers has nothing left to
        // do.
        m_alertShown.reset();
        if (m_model->alertMessage())
            m_model->setAlertMessage(std::nullopt);
    });
}
