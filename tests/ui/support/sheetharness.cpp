/*
 * Sets up servers, recorders and the app model for a test, then stands in for the steps a user
 * would take before a sheet opens. Endpoints go into the environment before the model is built, so
 * nothing in it can start with an older address. The shell services are made once and kept, while
 * store() replaces the model over them. openBucket() builds on connect(), which builds on store(),
 * so each of the three leaves a new model behind.
 */
#include "ui/support/sheetharness.h"

#include "core/accounts/accountstore.h"
#include "support/cloudflarefake.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/recordingwindows.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"

#include <QTest>

SheetHarness::SheetHarness(Target target, Cloudflare cloudflare)
    : m_sleeper(std::make_shared<ManualSleeper>()), m_urls(std::make_shared<RecordingUrlOpener>()),
      m_windows(std::make_shared<RecordingWindows>())
{
    switch (target) {
    case Target::FaultServer:
        m_server = std::make_unique<FaultServer>();
        TestAccounts::pointS3At(m_server->url());
        break;
    case Target::Moto:
        m_moto = std::make_unique<MotoFixture>();
        TestAccounts::pointS3At(m_moto->url());
        break;
    case Target::AuthMoto:
        // Neither a fault server nor a fixture is made here, so server() and moto() both assert.
        TestAccounts::pointS3At(TestServices::authMoto().url);
        break;
    }
    if (cloudflare == Cloudflare::Fake) {
        m_cloudflare = std::make_unique<CloudflareFake>();
        qputenv("CAIRNBOX_CLOUDFLARE_API", m_cloudflare->apiBase().toEncoded());
    }
    m_services = testShellServices(std::make_shared<ScriptedDialogs>(), m_urls, m_sleeper);
    m_services.windows = m_windows;
    // The cast is unchecked: it relies on testShellServices() supplying a RecordingClipboard.
    // Sharing that object lets the test read what the model copies.
    m_clipboard = std::static_pointer_cast<RecordingClipboard>(m_services.clipboard);
    m_model = std::make_unique<AppModel>(m_services);
}

// The model goes before the server: its tasks may still hold connections to it.
SheetHarness::~SheetHarness()
{
    m_model.reset();
}

FaultServer &SheetHarness::server() const
{
    Q_ASSERT(m_server);
    return *m_server;
}

MotoFixture &SheetHarness::moto() const
{
    Q_ASSERT(m_moto);
    return *m_moto;
}

CloudflareFake &SheetHarness::cloudflare() const
{
    Q_ASSERT(m_cloudflare);
    return *m_cloudflare;
}

void SheetHarness::stopCloudflare()
{
    // The environment variable keeps the old address, and cloudflare() asserts from here on.
    m_cloudflare.reset();
}

void SheetHarness::store(const Account &account)
{
    // The old model goes first, so that it does not overlap with the temporary store. That store
    // is gone by the end of its statement, before the new model is made. Pointers taken from
    // model() earlier are dangling afterwards.
    m_model.reset();
    AccountStore().add(account, QStringLiteral("test-secret"));
    m_model = std::make_unique<AppModel>(m_services);
}

Account SheetHarness::connect(const QString &name)
{
    const Account account = TestAccounts::make(name);
    store(account);
    return account;
}

Account SheetHarness::openBucket(const QString &bucket)
{
    const Account account = connect();
    // Runs on the model that connect() has just made, so earlier selections are gone.
    m_model->setSelection(BucketSelection{account.id, bucket});
    // The macro's bare return needs a void function around it. If the wait times out, the test is
    // marked failed but the account is still returned.
    [this] {
        QTRY_VERIFY(!m_model->browser()->isLoading());
    }();
    return account;
}
