#pragma once

#include "core/accounts/account.h"
#include "core/accounts/secretstore.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class AccountStore;
class BrowserModel;
class FaultServer;
class ImmediateFilePanels;
class ManualSleeper;
class RecordingClipboard;
class TransferManager;

// One browser test's whole rig, built for each test function: the S3 target every client of the
// test talks to (a fault server of its own, or the shared moto server), an account store holding
// one account, a transfer queue, desktop services for tests (a hand-driven clock, a recording
// clipboard, panels that answer at once) and the browser model over them. Keep a UiTestHome for
// the test case and clear it before making a harness. GUI thread.
class BrowserHarness
{
public:
    enum class Target { FaultServer, Moto };

    explicit BrowserHarness(Target target, const QString &accountName = QStringLiteral("Work"));
    ~BrowserHarness();

    BrowserHarness(const BrowserHarness &) = delete;
    BrowserHarness &operator=(const BrowserHarness &) = delete;

    // The fault server; only for Target::FaultServer.
    FaultServer &server() const;
    AccountStore *accounts() const { return m_accounts.get(); }
    TransferManager *transfers() const { return m_transfers.get(); }
    BrowserModel *browser() const { return m_browser.get(); }
    const Account &account() const { return m_account; }
    ManualSleeper &sleeper() const { return *m_sleeper; }
    RecordingClipboard &clipboard() const { return *m_clipboard; }
    ImmediateFilePanels &panels() const { return *m_panels; }

    // A new browser over the same store and queue, as a second window or a restart makes one
    // (it reads the settings again).
    void remakeBrowser();
    // A new store over the same file and a new browser on it, as a restart makes them: the store
    // knows no secret until it reads one from `secrets` (the keyring unless told).
    void restartStore(SecretStore secrets = SecretStore::keychain());
    // Opens `bucket` at its root and waits until the listing has ended.
    void open(const QString &bucket, int timeoutMs = 5000);
    // Waits until every transfer has ended; the failures as "name: message".
    QStringList finishTransfers() const;

private:
    std::unique_ptr<FaultServer> m_server;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<TransferManager> m_transfers;
    std::shared_ptr<ManualSleeper> m_sleeper;
    std::shared_ptr<RecordingClipboard> m_clipboard;
    std::shared_ptr<ImmediateFilePanels> m_panels;
    std::unique_ptr<BrowserModel> m_browser;
    Account m_account;
};
