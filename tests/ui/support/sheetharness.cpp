#include "ui/support/sheetharness.h"

#include "core/accounts/accountstore.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/recordingclipboard.h"
#include "ui/support/recordingurlopener.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"

#include <QTest>

SheetHarness::SheetHarness(Target target) : m_sleeper(std::make_shared<ManualSleeper>())
{
    if (target == Target::FaultServer) {
        m_server = std::make_unique<FaultServer>();
        TestAccounts::pointS3At(m_server->url());
    } else {
        m_moto = std::make_unique<MotoFixture>();
        TestAccounts::pointS3At(m_moto->url());
    }
    m_services = testShellServices(std::make_shared<ScriptedDialogs>(),
                                   std::make_shared<RecordingUrlOpener>(), m_sleeper);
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

void SheetHarness::store(const Account &account)
{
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
    m_model->setSelection(BucketSelection{account.id, bucket});
    [this] {
        QTRY_VERIFY(!m_model->browser()->isLoading());
    }();
    return account;
}
