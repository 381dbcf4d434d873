/*
 * Pins down the rules by which a failed S3 operation is repeated. RetryPolicy::isTransient sorts
 * an exception into worth repeating or final, RetryPolicy::pause computes the wait from the
 * attempt number and a random factor, and RetryPolicy::run joins both around a callable. The
 * random factor and the sleep come in through RetryTiming, so the loop is tested with a fixed
 * factor and a sleep that only records. RetryTiming::system(), the real pair, is checked on its
 * own.
 */
#include "core/error.h"
#include "core/net/networkerror.h"
#include "core/s3/retrypolicy.h"
#include "core/s3/s3error.h"

#include <QTest>

#include <curl/curl.h>

// Which failures are repeated, and how the pauses grow.
class TstRetryPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classification_data();
    void classification();
    void pausesGrowAndScale_data();
    void pausesGrowAndScale();
    void succeedsAfterThreeTransientFailures();
    void systemFactorStaysInRange();
    void systemSleepLastsAtLeastItsTime();
};

namespace {

// Lets errors of unrelated types share one column. The parameter is auto so that the concrete type
// is kept; a parameter of a common base type would slice the error, and its class could no longer
// be told.
std::exception_ptr asPointer(auto error)
{
    return std::make_exception_ptr(error);
}

} // namespace

void TstRetryPolicy::classification_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("transient");
    QTest::newRow("503 document") << asPointer(S3Error::service(QStringLiteral("Busy"),
                                                                QStringLiteral(""), 503))
                                  << true;
    QTest::newRow("500 bare") << asPointer(S3Error::badResponse(500)) << true;
    QTest::newRow("429 bare") << asPointer(S3Error::badResponse(429)) << true;
    // One below the server errors: 499 is final while 500 is transient. Of the 4xx statuses tested
    // here without a document, only 429 is repeated.
    QTest::newRow("499 bare") << asPointer(S3Error::badResponse(499)) << false;
    QTest::newRow("404 document") << asPointer(S3Error::service(QStringLiteral("NoSuchKey"),
                                                                QStringLiteral(""), 404))
                                  << false;
    // The code in the error document can make a failure transient even when the status, here 400,
    // would not.
    QTest::newRow("400 SlowDown") << asPointer(S3Error::service(QStringLiteral("SlowDown"),
                                                                QStringLiteral(""), 400))
                                  << true;
    QTest::newRow("400 InternalError")
        << asPointer(S3Error::service(QStringLiteral("InternalError"), QStringLiteral(""), 400))
        << true;
    // Codes are compared with regard to case.
    QTest::newRow("400 slowdown lower case")
        << asPointer(S3Error::service(QStringLiteral("slowdown"), QStringLiteral(""), 400))
        << false;
    QTest::newRow("partial delete")
        << asPointer(S3Error::partialDelete(2, QStringLiteral(""))) << false;
    QTest::newRow("invalid URL") << asPointer(S3Error::invalidURL()) << false;
    QTest::newRow("unparsable") << asPointer(S3Error::unparsableResponse()) << false;
    QTest::newRow("timed out") << asPointer(NetworkError::fromCurlCode(CURLE_OPERATION_TIMEDOUT))
                               << true;
    QTest::newRow("connection refused")
        << asPointer(NetworkError::fromCurlCode(CURLE_COULDNT_CONNECT)) << true;
    QTest::newRow("empty reply") << asPointer(NetworkError::fromCurlCode(CURLE_GOT_NOTHING))
                                 << true;
    // Not every curl failure is repeated: a certificate that fails verification would fail the
    // same way next time.
    QTest::newRow("bad certificate")
        << asPointer(NetworkError::fromCurlCode(CURLE_PEER_FAILED_VERIFICATION)) << false;
    // A cancelled operation must not be started again by the retry loop.
    QTest::newRow("cancelled") << asPointer(CancelledError()) << false;
    QTest::newRow("file error") << asPointer(FileError(QStringLiteral("gone"))) << false;
}

void TstRetryPolicy::classification()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, transient);
    QCOMPARE(RetryPolicy::isTransient(error), transient);
}

// The pause is 1000 ms doubled for each attempt after the first, times the factor: attempt 3 with
// 1.2 gives 4000 * 1.2 = 4800.
void TstRetryPolicy::pausesGrowAndScale_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("ms");
    QTest::newRow("first, low") << 1 << 0.8 << qint64(800);
    QTest::newRow("first, high") << 1 << 1.2 << qint64(1200);
    QTest::newRow("second") << 2 << 1.0 << qint64(2000);
    QTest::newRow("third, high") << 3 << 1.2 << qint64(4800);
    // 1000 * 0.9999999 is 999.9999, and the fraction is dropped, not rounded.
    QTest::newRow("cut toward zero") << 1 << 0.9999999 << qint64(999);
}

void TstRetryPolicy::pausesGrowAndScale()
{
    QFETCH(int, attempt);
    QFETCH(double, factor);
    QFETCH(qint64, ms);
    QCOMPARE(RetryPolicy::pause(attempt, factor).count(), ms);
}

void TstRetryPolicy::succeedsAfterThreeTransientFailures()
{
    QList<qint64> pauses;
    // The factor of 1.0 makes the pauses exact, and the second function notes the length without
    // waiting.
    const RetryTiming timing{[] { return 1.0; },
                             [&](std::chrono::milliseconds ms, std::stop_token) {
                                 pauses.append(ms.count());
                             }};
    int runs = 0;
    const int value = RetryPolicy::run(
        [&] {
            // Runs 1 to 3 throw and run 4 returns, so there are three pauses, one between each two
            // runs. The result of the last run is what run() hands back.
            if (++runs < 4)
                throw S3Error::badResponse(503);
            return 7;
        },
        {}, timing);
    QCOMPARE(value, 7);
    QCOMPARE(runs, 4);
    QCOMPARE(pauses, (QList<qint64>{1000, 2000, 4000}));
}

void TstRetryPolicy::systemFactorStaysInRange()
{
    const RetryTiming timing = RetryTiming::system();
    // The factor is random, so many draws are taken to make a value outside the range likely to
    // show.
    for (int i = 0; i < 10000; ++i) {
        const double r = timing.randomFactor();
        QVERIFY(r >= 0.8 && r <= 1.2);
    }
}

void TstRetryPolicy::systemSleepLastsAtLeastItsTime()
{
    // Longer than one waiting slice, so the wait has to go round.
    QElapsedTimer timer;
    timer.start();
    RetryTiming::system().sleep(std::chrono::milliseconds(400), {});
    // elapsed() counts whole milliseconds on a monotonic clock, so a sleep that wakes early is
    // noticed.
    QVERIFY(timer.elapsed() >= 400);
}

QTEST_GUILESS_MAIN(TstRetryPolicy)
#include "tst_retrypolicy.moc"
