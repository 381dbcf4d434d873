/*
 * Drives R2Client against a scripted FaultServer and checks the outcome as well as the traffic
 * behind it. A test scripts the replies first, as a queue, a fallback or a rule that picks by
 * request, then makes the call and compares the result or the exception with the requests the
 * server recorded. The helper that builds clients swaps the sleep between attempts for a recorder,
 * so tests with retries run without waiting and can assert the exact pauses. Server and recorded
 * pauses are renewed before each test function and each data row. Copies, uploads in parts and
 * batch deletes share one table, in which a reply of 200 carries a good, failed or broken body.
 */
#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/r2client.h"
#include "core/s3/s3error.h"
#include "support/faultserver.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

// The request pipeline against replies that a real server rarely gives on cue: throttling,
// refusals, dropped connections, stalls and broken bodies.
class TstR2ClientFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this by its name before each test function, and again before each row of a
    // data-driven one.
    void init();
    void transientStatusIsRetriedAfterOnePause();
    void refusalFailsAtOnce();
    void droppedConnectionIsRetried();
    void stalledReplyTimesOutAndIsRetried();
    void fourTransientFailuresReturnTheFourth();
    void cancellingDuringAPauseEndsAtOnce();
    // Qt Test pairs the two by name: the slot ending in _data fills the table, then the one
    // without the suffix runs once per row.
    void replyThatIsNotXmlFailsToParse_data();
    void replyThatIsNotXmlFailsToParse();
    void requestCarriesTheSignedHeadersAndNoExplicitHost();
    void listingAsksForEncodedNamesAndDecodesThem();
    void connectionIsReusedAcrossCalls();
    void successWithoutItsResultIsNoSuccess_data();
    void successWithoutItsResultIsNoSuccess();
    void replyBodiesInMemoryAreBounded_data();
    void replyBodiesInMemoryAreBounded();
    void exceptionOfAProgressCallbackEndsTheRequest();
    void fileTooLargeForR2FailsBeforeAnyRequest();

private:
    std::unique_ptr<R2Client> client(HttpTransport::Timeouts timeouts = {});

    // Held by pointer so that init() can replace it: replies left in the queue, recorded requests
    // and the connection count all go with the old server.
    std::unique_ptr<FaultServer> m_server;
    // Guards the append to m_pauses inside the recording sleep. The tests read the list after the
    // client call has returned.
    std::mutex m_mutex;
    // The pauses the client asked for, in order. None of them was slept, so the size equals the
    // number of retries made.
    QList<std::chrono::milliseconds> m_pauses;
};

namespace {

// One bucket and no XML namespace. A size of 1 in a test therefore means that this body was
// received whole and parsed.
const QByteArray kBuckets = "<ListAllMyBucketsResult><Buckets><Bucket><Name>one</Name>"
                            "<CreationDate>2024-05-01T10:20:30.000Z</CreationDate></Bucket>"
                            "</Buckets></ListAllMyBucketsResult>";
const QByteArray kAccessDenied =
    "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>";

// The requests that succeed only with a result document of their own.
enum class Operation { Copy, PartCopy, Completion, BatchDelete };

// Blanks ahead of an XML declaration are not well-formed XML, since the declaration may stand only
// at the very start. The rows that combine the two pass only if the client drops the blanks before
// it parses.
const QByteArray kBlanks = "\n \n   ";
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The smallest body that counts as success for the operation. Two of them name the S3 namespace
// and two name none, and the client has to accept both forms. The empty DeleteResult is a full
// success: it lists no key that failed.
QByteArray resultOf(Operation operation)
{
    switch (operation) {
    case Operation::Copy:
        return "<CopyObjectResult><ETag>\"c\"</ETag></CopyObjectResult>";
    case Operation::PartCopy:
        return "<CopyPartResult><ETag>\"p\"</ETag></CopyPartResult>";
    case Operation::Completion:
        return "<CompleteMultipartUploadResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
               "<ETag>\"x-2\"</ETag></CompleteMultipartUploadResult>";
    case Operation::BatchDelete:
        return "<DeleteResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"></DeleteResult>";
    }
    return {};
}

// Tells the one request whose reply is being tested from the others that the same operation sends.
// A part copy, for example, also starts and completes a multipart upload, and those requests must
// neither get the test body nor be counted as attempts.
bool isUnderTest(Operation operation, const FaultServer::Request &request)
{
    // An uploaded part and a copied part are both a PUT with a partNumber; only the copy names its
    // source in a header.
    const bool copy = request.method == "PUT" && request.headers.contains("x-amz-copy-source");
    switch (operation) {
    case Operation::Copy:
        return copy && !request.target.contains("partNumber=");
    case Operation::PartCopy:
        return copy && request.target.contains("partNumber=");
    case Operation::Completion:
        // The POST that starts an upload in parts has "?uploads=" instead, so it does not match
        // here.
        return request.method == "POST" && request.target.contains("?uploadId=");
    case Operation::BatchDelete:
        return request.method == "POST" && request.target.contains("?delete=");
    }
    return false;
}

// A server that answers every request of the operation as it should, and the one under test
// (each attempt of it) with `body`.
FaultServer::Rule answering(Operation operation, QByteArray body)
{
    // The order of the checks matters. The request under test comes first, or a part copy would
    // fall into the branch for uploaded parts below and get a reply without the body of the row.
    // Operation and body are captured by value because the rule outlives this call.
    return [operation, body](const FaultServer::Request &request) {
        if (isUnderTest(operation, request))
            return FaultServer::Reply::ok(body);
        if (request.method == "HEAD")
            return FaultServer::Reply::ok({}, "text/plain");
        if (request.method == "POST" && request.target.endsWith("?uploads="))
            return FaultServer::Reply::ok("<InitiateMultipartUploadResult><UploadId>UP-1</UploadId>"
                                          "</InitiateMultipartUploadResult>");
        if (request.method == "DELETE")
            return FaultServer::Reply::status(204);
        // Uploaded parts report their ETag in a header, whereas copied parts report it in the
        // body.
        if (request.method == "PUT" && request.target.contains("partNumber=")) {
            FaultServer::Reply part = FaultServer::Reply::status(200);
            part.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"u\"")));
            return part;
        }
        // Reached by the completion that follows good part copies, which has to succeed for the
        // whole copy to succeed.
        return FaultServer::Reply::ok(resultOf(Operation::Completion));
    };
}

} // namespace

// Lets the enum travel through a QTest data column. The macro specialises a Qt template, so it
// stands at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Operation)

void TstR2ClientFaults::init()
{
    m_server = std::make_unique<FaultServer>();
    m_pauses.clear();
}

// Builds a client with a fixed account name and fixed keys whose requests go to the current
// m_server. The server is replaced before each test, so a client must not be kept from one test to
// the next.
std::unique_ptr<R2Client> TstR2ClientFaults::client(HttpTransport::Timeouts timeouts)
{
    // The constant 1.0 makes the pause lengths repeatable: successive retries ask for 1000, 2000
    // and 4000 ms. The second function stands in for the sleep and returns at once after noting
    // the length. It captures this, so the client must not outlive the test object.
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
    // Compares the whole list, so an extra pause fails the test as surely as a wrong length.
    QCOMPARE(m_pauses, QList<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    QCOMPARE(m_server->requests().size(), 2);
    // A retry resends the same signed request.
    QCOMPARE(m_server->requests()[0].headers.value("authorization"),
             m_server->requests()[1].headers.value("authorization"));
}

// The counterpart of the 503 case: a 403 is final. No pause and a single request show that it was
// not repeated, and the text joins the code and the message of the error document.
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
    QVERIFY(m_pauses.isEmpty());
    QCOMPARE(m_server->requests().size(), 1);
}

void TstR2ClientFaults::droppedConnectionIsRetried()
{
    m_server->enqueue(FaultServer::Reply::drop());
    // Here the status is already 200 when the connection breaks, so a good status alone must not
    // end the attempts. Two failures before the good reply give two pauses.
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
    // Shortens only the wait for data; the other timeouts keep their defaults. Without it the
    // stalled reply would hold up the test for the default time.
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
    // A trap for a fifth attempt: it would receive this good reply, listBuckets() would return and
    // the test would reach QFAIL.
    m_server->enqueue(FaultServer::Reply::ok(kBuckets));
    try {
        client()->listBuckets();
        QFAIL("four transient failures ended in success");
    } catch (const S3Error &e) {
        QCOMPARE(e.text(), QStringLiteral("SlowDown: Reduce your rate"));
    }
    using std::chrono::milliseconds;
    // Four attempts have three pauses between them, each twice the one before. No pause follows
    // the last failure, as there is nothing left to wait for.
    QCOMPARE(m_pauses,
             (QList<milliseconds>{milliseconds(1000), milliseconds(2000), milliseconds(4000)}));
    QCOMPARE(m_server->requests().size(), 4);
}

void TstR2ClientFaults::cancellingDuringAPauseEndsAtOnce()
{
    // A fallback rather than a single queued reply, so that a further attempt would again meet a
    // 503 and show up in the request count.
    m_server->setFallback(FaultServer::Reply::status(503));
    // The real sleep, stretched to half a minute: only the cancel can end it soon.
    const RetryTiming longPause{[] { return 1.0; },
                                [](std::chrono::milliseconds, std::stop_token token) {
                                    RetryTiming::system().sleep(std::chrono::seconds(30), token);
                                }};
    // Built by hand because the client() helper records pauses without sleeping, which would leave
    // no pause to cancel.
    auto client =
        std::make_unique<R2Client>(QStringLiteral("acct.r2.cloudflarestorage.com"),
                                   S3Credentials{QStringLiteral("AKID"), QStringLiteral("secret")},
                                   R2Client::Environment{m_server->url(), longPause, {}});
    std::stop_source stop;
    // Waits until the first request has reached the server, then 50 ms more for the 503 to come
    // back and the pause to begin. A stop requested earlier could end the transfer itself and not
    // the pause.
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
    // The limit of 10 s lies far below the 30 s sleep, so only an interrupted sleep passes, with
    // ample room for a slow machine.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_server->requests().size(), 1);
}

void TstR2ClientFaults::replyThatIsNotXmlFailsToParse_data()
{
    QTest::addColumn<QByteArray>("body");
    // The html element is never closed, so this one is not even well-formed.
    QTest::newRow("HTML") << QByteArray("<html><body>Gateway</body>");
    // Well-formed, but no bucket list: an empty sidebar would pass it off as one.
    QTest::newRow("XHTML 200") << QByteArray("<html><body><p>Sign in</p></body></html>");
    // The element has the right name but the wrong namespace. A missing namespace is accepted, as
    // kBuckets shows, while a foreign one is not.
    QTest::newRow("another namespace")
        << QByteArray("<ListAllMyBucketsResult xmlns=\"urn:other\"><Buckets/>"
                      "</ListAllMyBucketsResult>");
    // Well-formed and only 700,000 bytes long, so neither syntax nor the size limit rejects it.
    // Code that recursed once per level could run out of stack here; the expected result is the
    // ordinary parse error.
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
    // A reply that arrived whole but cannot be parsed is not repeated.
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
    // Pins the exact bytes of the target: the parameters sorted by name and the slashes in their
    // values written as %2F. The signature covers the query string, so a change of order or
    // encoding matters beyond looks.
    QCOMPARE(request.target,
             QByteArray("/media?delimiter=%2F&encoding-type=url&list-type=2&max-keys=1000&"
                        "prefix=photos%2F"));
    // The host is that of the test server, port included, and not the account name the client was
    // given.
    QCOMPARE(request.headers.value("host"), m_server->url().authority().toUtf8());
    // The comma at the end of the expected text closes the list, so a further signed header after
    // x-amz-date would fail the test.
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
    // The "+" has to become a space before the percent sequences are decoded: "a+b%2B/" gives "a
    // b+/". The other way round, the decoded plus would turn into a space as well and give "a b
    // /".
    QCOMPARE(page.commonPrefixes, QStringList{QStringLiteral("a b+/")});
    QCOMPARE(page.objects.size(), 1);
    // The carriage return survives only because it was sent as %0D; an XML parser turns a literal
    // one into a line feed.
    QCOMPARE(page.objects.first().key, QStringLiteral("c d+e\r.txt"));
    QVERIFY(m_server->requests().first().target.contains("&encoding-type=url&"));
}

void TstR2ClientFaults::connectionIsReusedAcrossCalls()
{
    m_server->setFallback(FaultServer::Reply::ok(kBuckets));
    // One client is kept for all three calls, since the connection under test belongs to it. The
    // name needs this-> because the variable being declared already hides the method.
    const auto client = this->client();
    for (int i = 0; i < 3; ++i)
        client->listBuckets();
    QCOMPARE(m_server->requests().size(), 3);
    QCOMPARE(m_server->connectionCount(), 1);
}

void TstR2ClientFaults::successWithoutItsResultIsNoSuccess_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // empty: the operation succeeds
    // Counts only the requests that isUnderTest() matches, not those that start, complete or abort
    // an upload.
    QTest::addColumn<int>("attempts");
    const QString unparsable = QStringLiteral("Could not parse the server response.");
    const QList<std::pair<Operation, const char *>> operations = {
        {Operation::Copy, "copy"},
        {Operation::PartCopy, "part copy"},
        {Operation::Completion, "completion"},
        {Operation::BatchDelete, "batch delete"}};
    // Five rows for each of the four operations, so every one of them is held to the same rules.
    for (const auto &[operation, name] : operations) {
        const QByteArray result = resultOf(operation);
        // A part copy succeeds with both its parts.
        QTest::addRow("%s: blanks, then its result", name)
            << operation << kBlanks + kDeclaration + result << QString()
            << (operation == Operation::PartCopy ? 2 : 1);
        // The server failed the request after answering 200; InternalError is worth repeating.
        QTest::addRow("%s: blanks, then an Error", name)
            << operation
            << kBlanks + kDeclaration +
                   "<Error><Code>InternalError</Code><Message>We encountered an internal error. "
                   "Please try again.</Message></Error>"
            << QStringLiteral("InternalError: We encountered an internal error. Please try again.")
            << 4;
        // An empty or unreadable body is reported after one attempt. For a part copy the 1 also
        // means that the second part was not sent after the first had failed.
        QTest::addRow("%s: empty", name) << operation << QByteArray() << unparsable << 1;
        QTest::addRow("%s: HTML page", name)
            << operation << QByteArray("<html><body><h1>OK</h1></body></html>") << unparsable << 1;
        QTest::addRow("%s: cut in the middle", name)
            << operation << kDeclaration + result.left(result.size() / 2) << unparsable << 1;
    }
    QTest::newRow("copy: an Error not worth repeating")
        << Operation::Copy << kBlanks + kAccessDenied
        << QStringLiteral("AccessDenied: Access Denied") << 1;
    // The document is a valid result, yet it names a key that stayed. The test deletes "a" and
    // "c", and only "a" may appear in the message and in its count.
    QTest::newRow("batch delete: blanks, then failures")
        << Operation::BatchDelete
        << kBlanks + kDeclaration +
               "<DeleteResult><Error><Key>a</Key><Code>AccessDenied</Code>"
               "<Message>Access Denied</Message></Error></DeleteResult>"
        << QStringLiteral("1 object could not be deleted: “a”: Access Denied") << 1;
}

void TstR2ClientFaults::successWithoutItsResultIsNoSuccess()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QFETCH(int, attempts);
    // A rule instead of a queue, because the number and order of requests differ from row to row.
    m_server->setRule(answering(operation, body));
    QTemporaryDir dir;
    // Tiny sizes let a few bytes take the paths meant for large objects. A copy of 10 bytes just
    // fits the single copy limit of 10, while 15 bytes exceed it and go as two parts, of 10 and 5
    // bytes.
    R2Client::PartSizes parts;
    parts.uploadPart = 100;
    parts.singleCopyLimit = 10;
    parts.copyPart = 10;
    // Neither sleeps nor records: the rows with InternalError go through four attempts, and here
    // these are counted at the server.
    RetryTiming noPauses{[] { return 1.0; },
                         [](std::chrono::milliseconds, std::stop_token) {
                         }};
    const R2Client client(QStringLiteral("acct.r2.cloudflarestorage.com"),
                          S3Credentials{QStringLiteral("AKID"), QStringLiteral("secret")},
                          R2Client::Environment{m_server->url(), noPauses, {}}, parts);

    QString caught;
    try {
        switch (operation) {
        case Operation::Copy:
            client.copyObject(u"b"_s, u"src"_s, u"b"_s, u"dst"_s, 10);
            break;
        case Operation::PartCopy:
            client.copyObject(u"b"_s, u"src"_s, u"b"_s, u"dst"_s, 15);
            break;
        case Operation::Completion:
            // 150 bytes with a last argument of 100 go up in parts, 100 and 50 bytes, so that a
            // completion request is sent at all.
            client.upload(TestFiles::write(dir.filePath(u"f.bin"_s), TestFiles::pattern(150)),
                          u"b"_s, u"dst"_s, std::nullopt, 100);
            break;
        case Operation::BatchDelete:
            client.deleteObjects(u"b"_s, {u"a"_s, u"c"_s});
            break;
        }
    } catch (const S3Error &e) {
        caught = e.text();
    }
    // If nothing was thrown, caught is still empty, which is how the table marks success. One
    // comparison thus covers both outcomes.
    QCOMPARE(caught, failure);

    const QList<FaultServer::Request> requests = m_server->requests();
    const auto sent = std::count_if(requests.begin(), requests.end(), [&](const auto &request) {
        return isUnderTest(operation, request);
    });
    QCOMPARE(sent, attempts);
    // An upload in parts that did not complete is aborted, one that did is not.
    if (operation == Operation::PartCopy || operation == Operation::Completion) {
        // The abort has to be the very last request, and after a success there must be none.
        QCOMPARE(requests.last().method == "DELETE", !failure.isEmpty());
        // With a part missing, the client must go straight to the abort; the request just before
        // it may not be a completion.
        if (operation == Operation::PartCopy && !failure.isEmpty())
            QVERIFY(!isUnderTest(Operation::Completion, requests[requests.size() - 2]));
    }
}

void TstR2ClientFaults::replyBodiesInMemoryAreBounded_data()
{
    QTest::addColumn<qint64>("size");
    // The limit is inclusive: a reply of exactly this size is still read and parsed.
    QTest::newRow("at the limit") << HttpTransport::kMaxBodyBytes;
    QTest::newRow("one byte more") << HttpTransport::kMaxBodyBytes + 1;
}

void TstR2ClientFaults::replyBodiesInMemoryAreBounded()
{
    QFETCH(qint64, size);
    const QByteArray open = "<ListAllMyBucketsResult><Buckets><Bucket><Name>one</Name></Bucket>";
    const QByteArray close = "</Buckets></ListAllMyBucketsResult>";
    // Pads with blanks between two elements, where they mean nothing to the parser. Subtracting
    // the lengths of both ends makes the body exactly size bytes long.
    m_server->setFallback(
        FaultServer::Reply::ok(open + QByteArray(size - open.size() - close.size(), ' ') + close));
    try {
        QCOMPARE(client()->listBuckets().size(), 1);
        // Runs only when the listing succeeded, so it fails the test if the row with one byte more
        // gets through. The handler below has the mirror check for the row at the limit.
        QCOMPARE(size, HttpTransport::kMaxBodyBytes);
    } catch (const NetworkError &e) {
        QCOMPARE(size, HttpTransport::kMaxBodyBytes + 1);
        QCOMPARE(e.text(),
                 QStringLiteral("The server’s reply is larger than 64 MiB and was not read."));
    }
    // Not worth repeating: the same server would send the same reply.
    QCOMPARE(m_server->requests().size(), 1);
}

void TstR2ClientFaults::exceptionOfAProgressCallbackEndsTheRequest()
{
    m_server->setFallback(FaultServer::Reply::status(200));
    QTemporaryDir dir;
    const QString path = TestFiles::write(dir.filePath(u"f.bin"_s), TestFiles::pattern(100000));
    const auto client = this->client();
    // Not derived from std::exception, so it arrives as a Stop only if the client passes on what
    // was thrown without converting it.
    struct Stop
    {
    };
    // The exception comes out of the upload, not through curl's C frames; the client's
    // connections are fit for the next request.
    QVERIFY_THROWS_EXCEPTION(Stop, client->upload(path, u"b"_s, u"k"_s, std::nullopt, 1000000,
                                                  [](qint64, qint64) { throw Stop(); }));
    // The same client again, now without a callback. The last argument exceeds the 100,000 bytes
    // of the file, so it travels in one request whose recorded body must be the complete file, not
    // a remainder of the upload that was broken off.
    client->upload(path, u"b"_s, u"k"_s, std::nullopt, 1000000);
    QCOMPARE(m_server->requests().last().body.size(), 100000);
}

void TstR2ClientFaults::fileTooLargeForR2FailsBeforeAnyRequest()
{
    // A sparse file: its size is what counts, no byte of it is read.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"huge.iso"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    QVERIFY(file.resize(R2Client::kMaxObjectBytes + 1));
    file.close();
    try {
        client()->upload(path, u"b"_s, u"huge.iso"_s, std::nullopt, 100);
        QFAIL("an upload larger than R2 stores went ahead");
    } catch (const FileError &e) {
        QCOMPARE(e.text(), QStringLiteral("The file “huge.iso” is too large to upload: R2 stores "
                                          "objects of at most 4.995 TiB."));
    }
    // The refusal comes from the size alone, before an upload is started on the server that would
    // then have to be aborted.
    QVERIFY(m_server->requests().isEmpty());
}

QTEST_GUILESS_MAIN(TstR2ClientFaults)
#include "tst_r2clientfaults.moc"
