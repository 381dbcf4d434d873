#pragma once

#include "core/accounts/account.h"
#include "ui/model/shellservices.h"

#include <QString>

#include <memory>

class AppModel;
class CloudflareFake;
class FaultServer;
class ManualSleeper;
class MotoFixture;
class RecordingClipboard;
class RecordingUrlOpener;
class RecordingWindows;

// One sheet or onboarding test's whole rig, built for each test function: the S3 target every
// client of the test talks to (a fault server of its own, the shared moto server with a fixture
// that seeds it, or moto's signature-checking server), on request a Cloudflare API fake of its
// own for the sign-in, desktop services for tests (a hand-driven clock, scripted message boxes,
// a recording clipboard, web opener and window router) and the app model over them. Keep a
// UiTestHome for the test case and clear it before making a harness. GUI thread.
class SheetHarness
{
public:
    // AuthMoto: the server of TestServices::authMoto(), which takes only its own key pair.
    enum class Target { FaultServer, Moto, AuthMoto };
    // Fake: the sign-in's calls to Cloudflare go to a CloudflareFake; only the connect sheet
    // makes them.
    enum class Cloudflare { None, Fake };

    explicit SheetHarness(Target target, Cloudflare cloudflare = Cloudflare::None);
    ~SheetHarness();

    SheetHarness(const SheetHarness &) = delete;
    SheetHarness &operator=(const SheetHarness &) = delete;

    // The fault server; only for Target::FaultServer.
    FaultServer &server() const;
    // The fixture that seeds moto; only for Target::Moto.
    MotoFixture &moto() const;
    // The Cloudflare fake; only with Cloudflare::Fake, until stopCloudflare().
    CloudflareFake &cloudflare() const;
    AppModel *model() const { return m_model.get(); }
    const ShellServices &services() const { return m_services; }
    ManualSleeper &sleeper() const { return *m_sleeper; }
    RecordingClipboard &clipboard() const { return *m_clipboard; }
    RecordingUrlOpener &urls() const { return *m_urls; }
    RecordingWindows &windows() const { return *m_windows; }

    // Ends the Cloudflare fake; the sign-in still calls its address, where nothing answers now.
    void stopCloudflare();
    // Stores the account and its secret through a store of its own, as the connect sheet does,
    // and makes the app model again, as the next start reads the account file. Sheets made on
    // the old model must be gone first.
    void store(const Account &account);
    // The same for a new account of this name.
    Account connect(const QString &name = QStringLiteral("Work"));
    // Connects an account, selects `bucket` on it and waits until the listing has ended.
    Account openBucket(const QString &bucket);

private:
    std::unique_ptr<FaultServer> m_server;
    std::unique_ptr<MotoFixture> m_moto;
    std::unique_ptr<CloudflareFake> m_cloudflare;
    std::shared_ptr<ManualSleeper> m_sleeper;
    std::shared_ptr<RecordingClipboard> m_clipboard;
    std::shared_ptr<RecordingUrlOpener> m_urls;
    std::shared_ptr<RecordingWindows> m_windows;
    ShellServices m_services;
    std::unique_ptr<AppModel> m_model;
};
