/*
 * Scripts replies on a local FaultServer, calls an R2Client pointed at it, and compares the result
 * or exception with the requests the server recorded. init() gives a test its own server and an
 * empty pause log, and client() builds a client whose retry timing writes to that log instead of
 * sleeping. The number of pauses and the number of requests together show whether a failure was
 * retried. The cancelling test builds its client by hand, because it needs a real sleep to
 * interrupt.
 */
#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/faultserver.h"

#include <QTest>

#include <mutex>
#include <thread>

// The request pipeline against replies that a real server rarely gives on cue: throttling,
// refusals, dropped connections, stalls and broken bodies.
class TstR2ClientFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void transientStatusIsRetriedAfterOnePause();
    void refusalFailsAtOnce();
    void droppedConnectionIsRetried();
    void stalledReplyTimesOutAndIsRetried();
    void fourTransientFailuresReturnTheFourth();
    void cancellingDuringAPauseEndsAtOnce();
    void replyThatIsNotXmlFailsToParse_data();
    void replyThatIsNotXmlFailsToParse();
    void requestCarriesTheSignedHeadersAndNoExplicitHost();
    void listingAsksForEncodedNamesAndDecodesThem();
    void connectionIsReusedAcrossCalls();

private:
    std::unique_ptr<R2Client> client(HttpTransport::Timeouts timeouts = {});

    std::unique_ptr<FaultServer> m_server;
    // Held while the sleep callback appends to m_pauses. The tests read the list once the client
    // call has returned.
    std::mutex m_mutex;
    // The pauses the retry code asked for, in order. No time is spent on them, so the checks
    // compare requested lengths and not elapsed time.
    QList<std::chrono::milliseconds> m_pauses;
};

namespace {

const QByteArray kBuckets = "<ListAllMyBucketsResult><Buckets><Bucket><Name>one</Name>"
                            "<CreationDate>2024-05-01T10:20:30.000Z</CreationDate></Bucket>"
                            "</Buckets></ListAllMyBucketsResult>";
const QByteArray kAccessDenied =
    "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>";

} // namespace

// Qt Test runs this before each test function and each data row, so neither queued replies nor
// logged pauses carry over.
void TstR2ClientFaults::init()
{
    m_server = std::make_unique<FaultServer>();
    m_pauses.clear();
}

std::unique_ptr<R2Client> TstR2ClientFaults::client(HttpTransport::Timeouts timeouts)
{
    // The first callable is fixed at 1.0 so that the pauses come out exact and can be compared to
    // the millisecond. The second logs the pause and returns at once. It captures this, so a
    // client must not outlive the test object.
    RetryTiming recorded{[] { return 1.0; },
                         [this](std::chrono::milliseconds pause, std::stop_token) {
                             std::lock_guard lock(m_mutex);
                             m_pauses.append(pause);
                         }};
    return std::make_unique<R2Client>(
        QStringLiteral("acct.r2.cloudflarestorage.com"),
        S3Credentials{QStringLiteral("AKID"), QStringLiteral("secret")},
        R2Client::Environment{m_server->url(), recorded, timeouts});
}

void TstR2ClientFaults::transientStatusIsRetriedAfterOnePause()
{
    m_server->enqueue(FaultServer::Reply::status(503));
    m_server->enqueue(FaultServer::Reply::ok(kBuckets));
    const QList<Bucket> buckets = client()->listBuckets();
    QCOMPARE(buckets.size(), 1);
    QCOMPARE(buckets.first().name, QStringLiteral("one"));
    // One failure costs one pause, and the first pause is 1000 ms.
    QCOMPARE(m_pauses, QList<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    QCOMPARE(m_server->requests().size(), 2);
    // A retry resends the same signed request.
    QCOMPARE(m_server->requests()[0].headers.value("authorization"),
             m_server->requests()[1].headers.value("authorization"));
}

void TstR2ClientFaults::refusalFailsAtOnce()
{
    m_server->enqueue(FaultServer::Reply::status(403, kAccessDenied));
    try {
        client()->listBuckets();
        QFAIL("a refusal was taken as success");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::Service);
        QCOMPARE(e.httpStatus(), 403);
        QCOMPARE(e.text(), QStringLiteral("AccessDenied: Access Denied"));
    }
    // An empty log and a single request show that a 403 ends the call without a retry.
    QVERIFY(m_pauses.isEmpty());
    QCOMPARE(m_server->requests().size(), 1);
}

void TstR2ClientFaults::droppedConnectionIsRetried()
{
    m_server->enqueue(FaultServer::Reply::drop());
    // This reply breaks off inside the body after a status of 200, so a good status alone must not
    // end the retries. The two pauses checked below show that both kinds of break were retried.
    m_server->enqueue(FaultServer::Reply::dropMidBody(200, kBuckets, 20));
    m_server->enqueue(FaultServer::Reply::ok(kBuckets));
    QCOMPARE(client()->listBuckets().size(), 1);
    QCOMPARE(m_pauses.size(), 2);
}

void TstR2ClientFaults::stalledReplyTimesOutAndIsRetried()
{
    m_server->enqueue(FaultServer::Reply::stall());
    m_server->enqueue(FaultServer::Reply::ok(kBuckets));
    HttpTransport::Timeouts quick;
    // One second without data is enough to give up on the stalled reply. The other timeouts keep
    // their defaults, and the second reply then succeeds.
    quick.noDataSeconds = 1;
    QCOMPARE(client(quick)->listBuckets().size(), 1);
    QCOMPARE(m_pauses.size(), 1);
}

void TstR2ClientFaults::fourTransientFailuresReturnTheFourth()
{
    // The drop comes first: curl itself resends once when a reused connection turns out closed.
    m_server->enqueue(FaultServer::Reply::drop());
    m_server->enqueue(FaultServer::Reply::status(500));
    m_server->enqueue(FaultServer::Reply::status(429));
    m_server->enqueue(FaultServer::Reply::status(
        503, "<Error><Code>SlowDown</Code><Message>Reduce your rate</Message></Error>"));
    // This reply must stay unused. A client that tried a fifth time would receive it, return
    // normally and reach QFAIL.
    m_server->enqueue(FaultServer::Reply::ok(kBuckets));
    try {
        client()->listBuckets();
        QFAIL("four transient failures ended in success");
    } catch (const S3Error &e) {
        QCOMPARE(e.text(), QStringLiteral("SlowDown: Reduce your rate"));
    }
    using std::chrono::milliseconds;
    // The pause doubles after each failure: 1000, 2000, then 4000 ms. The fourth failure ends the
    // call, so no pause follows it. The parentheses around the list keep the preprocessor from
    // reading its commas as separate macro arguments.
    QCOMPARE(m_pauses,
             (QList<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000)}));
    QCOMPARE(m_server->requests().size(), 4);
}

void TstR2ClientFaults::cancellingDuringAPauseEndsAtOnce()
{
    // As a fallback this answers any number of requests, so a retry after the cancel would show up
    // as a second request below.
    m_server->setFallback(FaultServer::Reply::status(503));
    // The real sleep, stretched to half a minute: only the cancel can end it soon.
    const RetryTiming longPause{[] { return 1.0; },
                                [](std::chrono::milliseconds, std::stop_token token) {
                                    RetryTiming::system().sleep(std::chrono::seconds(30), token);
                                }};
    auto client =
        std::make_unique<R2Client>(QStringLiteral("acct.r2.cloudflarestorage.com"),
                                   S3Credentials{QStringLiteral("AKID"), QStringLiteral("secret")},
                                   R2Client::Environment{m_server->url(), longPause, {}});
    std::stop_source stop;
    // Waits until the server has seen the request, then 50 ms more to let the client read the 503
    // and enter its pause. Stopping earlier would test the cancelling of a transfer instead.
    std::thread canceller([&] {
        while (m_server->requests().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request_stop();
    });
    QElapsedTimer timer;
    timer.start();
    try {
        client->listBuckets(stop.get_token());
        QFAIL("a cancelled listing succeeded");
    } catch (const CancelledError &) {
    }
    canceller.join();
    // Ten seconds is generous for a slow machine and still far below the 30-second sleep, so
    // passing means that the sleep was cut short.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_server->requests().size(), 1);
}

void TstR2ClientFaults::replyThatIsNotXmlFailsToParse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("HTML") << QByteArray("<html><body>Gateway</body>");
    // This body is balanced, unlike the first row, whose html element is never closed. Depth alone
    // has to make the parser refuse it, with an error and not by exhausting the stack.
    QTest::newRow("nested 100,000 deep")
        << QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
}

void TstR2ClientFaults::replyThatIsNotXmlFailsToParse()
{
    QFETCH(QByteArray, body);
    m_server->enqueue(FaultServer::Reply::ok(body));
    try {
        client()->listBuckets();
        QFAIL("a broken body was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::UnparsableResponse);
        QCOMPARE(e.text(), QStringLiteral("Could not parse the server response."));
    }
    // Both bodies arrive with a success status, so the failure arises in parsing and does not
    // count as transient.
    QVERIFY(m_pauses.isEmpty());
}

void TstR2ClientFaults::requestCarriesTheSignedHeadersAndNoExplicitHost()
{
    m_server->enqueue(FaultServer::Reply::ok("<ListBucketResult/>"));
    const ObjectPage page =
        client()->listObjects(QStringLiteral("media"), QStringLiteral("photos/"),
                              QStringLiteral("/"), std::nullopt, 1000);
    QVERIFY(page.objects.isEmpty());
    const FaultServer::Request request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    // The parameters stand in order of their names, and the slashes in their values are written as
    // %2F. The absent continuation token adds no parameter.
    QCOMPARE(request.target,
             QByteArray("/media?delimiter=%2F&encoding-type=url&list-type=2&max-keys=1000&"
                        "prefix=photos%2F"));
    QCOMPARE(request.headers.value("host"), m_server->url().authority().toUtf8());
    // The comma at the end closes the list, so the check also fails if a further header is signed.
    QVERIFY(request.headers.value("authorization")
                .contains("SignedHeaders=host;x-amz-content-sha256;x-amz-date,"));
    QCOMPARE(request.headers.value("x-amz-content-sha256"),
             QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QVERIFY(request.headers.contains("x-amz-date"));
    QVERIFY(!request.headers.contains("expect"));
    QVERIFY(!request.headers.contains("accept-encoding"));
}

void TstR2ClientFaults::listingAsksForEncodedNamesAndDecodesThem()
{
    // As S3 writes them: a space as "+" and a "+" as "%2B", which moto never does.
    m_server->enqueue(FaultServer::Reply::ok(
        "<ListBucketResult><EncodingType>url</EncodingType>"
        "<CommonPrefixes><Prefix>a+b%2B/</Prefix></CommonPrefixes>"
        "<Contents><Key>c+d%2Be%0D.txt</Key></Contents></ListBucketResult>"));
    const ObjectPage page =
        client()->listObjects(QStringLiteral("media"), {}, QStringLiteral("/"), std::nullopt, 1000);
    // The plus must become a space before %2B becomes a plus. Decoded the other way round,
    // "a+b%2B/" would end up as "a b /".
    QCOMPARE(page.commonPrefixes, QStringList{QStringLiteral("a b+/")});
    QCOMPARE(page.objects.size(), 1);
    // %0D comes back as a carriage return. Written raw in the XML it would be lost, because
    // parsers normalise line ends to a line feed.
    QCOMPARE(page.objects.first().key, QStringLiteral("c d+e\r.txt"));
    QVERIFY(m_server->requests().first().target.contains("&encoding-type=url&"));
}

void TstR2ClientFaults::connectionIsReusedAcrossCalls()
{
    m_server->setFallback(FaultServer::Reply::ok(kBuckets));
    // All three calls have to go through one client, since the connection belongs to it. The
    // this-> is needed because the local variable hides the method of the same name.
    const auto client = this->client();
    for (int i = 0; i < 3; ++i)
        client->listBuckets();
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(m_server->connectionCount(), 1);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TstR2ClientFaults)
#include "tst_r2clientfaults.moc"
