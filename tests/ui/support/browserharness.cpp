/*
 * Sets up a browser test from the bottom upwards: the S3 endpoint, then the store and the transfer
 * queue, then an account, and last the browser, which is given raw pointers to the store and the
 * queue. Each rebuild drops the old browser before anything it points to is replaced. The sleeper,
 * clipboard and panels are shared pointers kept here, so what they recorded carries over from one
 * browser to the next.
 */
#include "ui/support/browserharness.h"

#include "core/accounts/accountstore.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/testservices.h"
#include "ui/model/browsermodel.h"
#include "ui/support/immediatefilepanels.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"

#include <QTest>

BrowserHarness::BrowserHarness(Target target, const QString &accountName)
    : m_sleeper(std::make_shared<ManualSleeper>()),
      m_clipboard(std::make_shared<RecordingClipboard>()),
      m_panels(std::make_shared<ImmediateFilePanels>())
{
    // The endpoint is set before the store and the browser exist, because a client keeps the
    // endpoint that was set when it was first made.
    if (target == Target::FaultServer) {
        m_server = std::make_unique<FaultServer>();
        TestAccounts::pointS3At(m_server->url());
    } else {
        TestAccounts::pointS3At(TestServices::moto());
    }
    m_accounts = std::make_unique<AccountStore>();
    m_transfers = std::make_unique<TransferManager>();
    m_account = TestAccounts::make(accountName);
    m_accounts->add(m_account, QStringLiteral("test-secret"));
    remakeBrowser();
}

// The browser goes first: its tasks hold the store's clients and the queue's transfers.
BrowserHarness::~BrowserHarness()
{
    m_browser.reset();
    m_transfers.reset();
    m_accounts.reset();
}

FaultServer &BrowserHarness::server() const
{
    Q_ASSERT(m_server);
    return *m_server;
}

void BrowserHarness::remakeBrowser()
{
    m_browser.reset();
    ShellServices services = testShellServices(nullptr, nullptr, m_sleeper);
    services.clipboard = m_clipboard;
    services.panels = m_panels;
    m_browser = std::make_unique<BrowserModel>(m_accounts.get(), m_transfers.get(), services);
}

void BrowserHarness::restartStore(SecretStore secrets)
{
    // The old browser points to the old store, so it has to go before the assignment destroys that
    // store. The transfer queue stays, with its transfers.
    m_browser.reset();
    m_accounts = std::make_unique<AccountStore>(AccountStore::storagePath(), std::move(secrets));
    remakeBrowser();
}

void BrowserHarness::open(const QString &bucket, int timeoutMs)
{
    m_browser->open(m_account, bucket);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->isLoading(), timeoutMs);
}

QStringList BrowserHarness::finishTransfers() const
{
    const auto allDone = [this] {
        for (const auto &transfer : m_transfers->transfers())
            if (transfer->state().isActive())
                return false;
        return true;
    };
    // On a timeout the macro leaves with a plain return, which a function returning QStringList
    // cannot have, hence the lambda. The code below still runs then and lists the unfinished
    // transfers too.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(allDone(), 60000);
    }();
    QStringList failures;
    for (const auto &transfer : m_transfers->transfers())
        if (transfer->state().phase != TransferState::Phase::Completed)
            failures.append(transfer->name() + QStringLiteral(": ") +
                            transfer->state().failureMessage);
    return failures;
}
