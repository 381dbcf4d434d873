/*
 * Drives a Transfer directly, without a queue or a worker, and checks its progress arithmetic, its
 * cancel rule and its change signals. The reports carry their own times, given as offsets from one
 * fixed instant, so a speed can be compared exactly and no test has to sleep. Two tests are
 * table-driven: Qt Test runs their _data slot first and then the test once for each row. Each run
 * builds its own Transfer, so nothing carries over between them.
 */
#include "core/transfers/transfer.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

class TstTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fractionIsUnclampedAndZeroWithoutATotal();
    void aReportKeepsTheTotalUnlessItIsPositive_data();
    void aReportKeepsTheTotalUnlessItIsPositive();
    void speedIsSampledOncePerWindowAndSmoothed();
    void aStillWindowDecaysTheSpeed();
    void aRetriedRequestCanDriveTheSpeedNegative();
    void cancelStopsAndMarksOnlyActiveTransfers_data();
    void cancelStopsAndMarksOnlyActiveTransfers();
    void fieldsSignalOnlyOnChange();

private:
    static const QDateTime kStart;
};

const QDateTime TstTransfer::kStart = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

void TstTransfer::fractionIsUnclampedAndZeroWithoutATotal()
{
    Transfer none(Transfer::Kind::Download, QStringLiteral("a"), QStringLiteral("b/a"), 0);
    // The -1 leaves the total at 0, so there is nothing to divide 500 by and the fraction is 0.
    none.updateProgress(500, -1, kStart);
    QCOMPARE(none.fractionCompleted(), 0.0);

    Transfer over(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 100);
    // 150 of 100 bytes gives 1.5, so a caller that needs at most 1 has to clamp the value itself.
    over.updateProgress(150, 0, kStart);
    QCOMPARE(over.fractionCompleted(), 1.5);
}

void TstTransfer::aReportKeepsTheTotalUnlessItIsPositive_data()
{
    // The transfer starts with a total of 100 in each row: 0 and -1 leave it alone, 250 replaces
    // it.
    QTest::addColumn<qint64>("reported");
    QTest::addColumn<qint64>("total");
    QTest::newRow("zero") << qint64(0) << qint64(100);
    QTest::newRow("unknown") << qint64(-1) << qint64(100);
    QTest::newRow("another size") << qint64(250) << qint64(250);
}

void TstTransfer::aReportKeepsTheTotalUnlessItIsPositive()
{
    QFETCH(qint64, reported);
    QFETCH(qint64, total);
    Transfer transfer(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 100);
    transfer.updateProgress(10, reported, kStart);
    QCOMPARE(transfer.totalBytes(), total);
    // The byte count is taken over even when the reported total is ignored.
    QCOMPARE(transfer.transferredBytes(), qint64(10));
}

void TstTransfer::speedIsSampledOncePerWindowAndSmoothed()
{
    Transfer transfer(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 10000);
    // The first report only sets the baseline of time and bytes; there is no earlier one to
    // measure from.
    transfer.updateProgress(100, 10000, kStart);
    QCOMPARE(transfer.speed(), 0.0);
    QCOMPARE(transfer.lastUpdate(), kStart);
    QCOMPARE(transfer.lastBytes(), qint64(100));

    // Inside the window: counts only.
    transfer.updateProgress(200, 10000, kStart.addMSecs(300));
    QCOMPARE(transfer.transferredBytes(), qint64(200));
    QCOMPARE(transfer.speed(), 0.0);
    QCOMPARE(transfer.lastUpdate(), kStart);
    QCOMPARE(transfer.lastBytes(), qint64(100));

    // 0.5 s after the first report: the first sample becomes the speed.
    transfer.updateProgress(600, 10000, kStart.addMSecs(500));
    // (600 - 100) bytes in 0.5 s. Measured from the report at 300 ms it would be 400 / 0.2 = 2000.
    QCOMPARE(transfer.speed(), 1000.0);
    QCOMPARE(transfer.lastUpdate(), kStart.addMSecs(500));
    QCOMPARE(transfer.lastBytes(), qint64(600));

    // A sample of 2000 B/s blends: 0.4 * 2000 + 0.6 * 1000.
    transfer.updateProgress(1600, 10000, kStart.addMSecs(1000));
    QCOMPARE(transfer.speed(), 1400.0);
}

void TstTransfer::aStillWindowDecaysTheSpeed()
{
    Transfer transfer(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 0);
    transfer.updateProgress(0, 0, kStart);
    transfer.updateProgress(0, 0, kStart.addMSecs(500));
    QCOMPARE(transfer.speed(), 0.0);
    // A speed of 0 is replaced, not blended, even after an earlier window: 500 / 0.5 = 1000, where
    // a blend would give 400.
    transfer.updateProgress(500, 0, kStart.addMSecs(1000));
    QCOMPARE(transfer.speed(), 1000.0);
    // No new bytes make a sample of 0: 0.4 * 0 + 0.6 * 1000 = 600.
    transfer.updateProgress(500, 0, kStart.addMSecs(1500));
    QCOMPARE(transfer.speed(), 600.0);
}

void TstTransfer::aRetriedRequestCanDriveTheSpeedNegative()
{
    Transfer transfer(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 0);
    transfer.updateProgress(1000, 0, kStart);
    // (0 - 1000) / 0.5 s = -2000. The speed is not clamped, so code that shows it must expect a
    // negative value.
    transfer.updateProgress(0, 0, kStart.addMSecs(500));
    QCOMPARE(transfer.speed(), -2000.0);
}

void TstTransfer::cancelStopsAndMarksOnlyActiveTransfers_data()
{
    QTest::addColumn<TransferState>("before");
    QTest::addColumn<TransferState>("after");
    QTest::newRow("queued") << TransferState::queued() << TransferState::cancelled();
    QTest::newRow("running") << TransferState::running() << TransferState::cancelled();
    QTest::newRow("completed") << TransferState::completed() << TransferState::completed();
    QTest::newRow("failed") << TransferState::failed(QStringLiteral("x"))
                            << TransferState::failed(QStringLiteral("x"));
    QTest::newRow("cancelled") << TransferState::cancelled() << TransferState::cancelled();
}

void TstTransfer::cancelStopsAndMarksOnlyActiveTransfers()
{
    QFETCH(TransferState, before);
    QFETCH(TransferState, after);
    Transfer transfer(Transfer::Kind::Download, QStringLiteral("a"), QStringLiteral("b/a"), 1);
    transfer.setState(before);
    const std::stop_token token = transfer.stopToken();
    transfer.cancel();
    QCOMPARE(transfer.state(), after);
    // The stop is requested in all rows, also where the state stays completed or failed.
    QVERIFY(token.stop_requested());
}

void TstTransfer::fieldsSignalOnlyOnChange()
{
    Transfer transfer(Transfer::Kind::Upload, QStringLiteral("a"), QStringLiteral("b/a"), 100);
    QSignalSpy state(&transfer, &Transfer::stateChanged);
    QSignalSpy bytes(&transfer, &Transfer::transferredBytesChanged);
    QSignalSpy total(&transfer, &Transfer::totalBytesChanged);
    // A new transfer is already queued, so this emits nothing. The two signals come from failed
    // "a" and failed "b"; the repeated "a" compares equal.
    transfer.setState(TransferState::queued());
    transfer.setState(TransferState::failed(QStringLiteral("a")));
    transfer.setState(TransferState::failed(QStringLiteral("a")));
    transfer.setState(TransferState::failed(QStringLiteral("b")));
    QCOMPARE(state.size(), 2);
    transfer.updateProgress(5, 100, kStart);
    transfer.updateProgress(5, 100, kStart.addMSecs(100));
    QCOMPARE(bytes.size(), 1);
    QCOMPARE(total.size(), 0);
    QVERIFY(transfer.state().isFinished());
}

QTEST_GUILESS_MAIN(TstTransfer)
#include "tst_transfer.moc"
