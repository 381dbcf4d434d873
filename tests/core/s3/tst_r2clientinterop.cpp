/*
 * Sends the same awkward keys through two independent S3 clients and compares the bytes that come
 * out at the far end. One test uploads with the client under test and reads back through an aws
 * subprocess, and the other goes the opposite way. Both take their rows from addKeyRows() and
 * share the bucket that initTestCase() creates. aws() reports failure only through its result, so
 * its callers wrap it in QVERIFY.
 */
#include "core/s3/r2client.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Objects written by Cairnbox read back with aws CLI v2, and the other way round, on moto.
class TstR2ClientInterop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cairnboxUploadsReadBackWithAws_data();
    void cairnboxUploadsReadBackWithAws();
    void awsUploadsDownloadWithCairnbox_data();
    void awsUploadsDownloadWithCairnbox();

private:
    // Runs the aws CLI against moto; fails the test when it does not succeed.
    bool aws(const QStringList &arguments);

    MotoFixture m_moto;
    QString m_bucket;
    QTemporaryDir m_dir;
};

namespace {

// 5 MiB is the smallest size S3 accepts for a part other than the last.
constexpr qint64 kPart = 5 * 1024 * 1024;

void addKeyRows()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("size");
    QTest::newRow("spaces") << QStringLiteral("with space/a b.txt") << qint64(100000);
    QTest::newRow("plus") << QStringLiteral("plus+sign.bin") << qint64(1000);
    QTest::newRow("hash") << QStringLiteral("hash#tag.bin") << qint64(1000);
    QTest::newRow("non-ASCII") << QStringLiteral("ünïcødé/ファイル.bin") << qint64(1000);
    // 2 * 5,242,880 + 7 is 10,485,767 bytes: two full parts and a last one of 7 bytes. It also
    // lies above the threshold at which "s3 cp" switches to parts.
    QTest::newRow("in parts") << QStringLiteral("in parts/a+b #ü.bin") << qint64(2 * kPart + 7);
}

} // namespace

void TstR2ClientInterop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariable("CAIRNBOX_TEST_AWS").isEmpty(),
             "CAIRNBOX_TEST_AWS is not set: run the tests through tests/run");
    m_bucket = TestServices::uniqueName(QStringLiteral("interop"));
    m_moto.createBucket(m_bucket);
}

bool TstR2ClientInterop::aws(const QStringList &arguments)
{
    QProcess process;
    // Starts from the inherited environment so that the CLI still finds its PATH and home. The
    // inserted values override credentials or a region set by whoever runs the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AWS_ACCESS_KEY_ID"), QStringLiteral("interop"));
    environment.insert(QStringLiteral("AWS_SECRET_ACCESS_KEY"), QStringLiteral("interop"));
    environment.insert(QStringLiteral("AWS_DEFAULT_REGION"), QStringLiteral("us-east-1"));
    // Keeps the CLI from asking the EC2 metadata service, which would only cost time here.
    environment.insert(QStringLiteral("AWS_EC2_METADATA_DISABLED"), QStringLiteral("true"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("CAIRNBOX_TEST_AWS"),
                  QStringList{QStringLiteral("--endpoint-url"), m_moto.url().toString(),
                              QStringLiteral("--no-cli-pager")} +
                      arguments);
    // The order matters: the exit code means something only after a normal exit, and both only
    // after the process has finished. On a timeout, leaving the function destroys the QProcess,
    // which kills the child.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("aws %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

void TstR2ClientInterop::cairnboxUploadsReadBackWithAws_data()
{
    addKeyRows();
}

void TstR2ClientInterop::cairnboxUploadsReadBackWithAws()
{
    QFETCH(QString, key);
    QFETCH(qint64, size);
    const QByteArray data = TestFiles::pattern(size, int(size));
    R2Client::PartSizes parts;
    parts.uploadPart = kPart;
    m_moto.client(parts)->upload(TestFiles::write(m_dir.filePath(QStringLiteral("up.bin")), data),
                                 m_bucket, key, QStringLiteral("application/octet-stream"), kPart);

    const QString readBack = m_dir.filePath(QStringLiteral("aws-got.bin"));
    // The key is passed as plain text, so the CLI does its own encoding. The object is found only
    // if both clients encode the key to the same name.
    QVERIFY(aws({QStringLiteral("s3api"), QStringLiteral("get-object"), QStringLiteral("--bucket"),
                 m_bucket, QStringLiteral("--key"), key, readBack}));
    QCOMPARE(TestFiles::read(readBack), data);
}

void TstR2ClientInterop::awsUploadsDownloadWithCairnbox_data()
{
    addKeyRows();
}

void TstR2ClientInterop::awsUploadsDownloadWithCairnbox()
{
    QFETCH(QString, key);
    QFETCH(qint64, size);
    const QByteArray data = TestFiles::pattern(size, int(size) + 1);
    const QString source = TestFiles::write(m_dir.filePath(QStringLiteral("aws-up.bin")), data);
    // "s3 cp" goes up in parts above its 8 MiB threshold; put-object is always one request.
    if (size > kPart) {
        QVERIFY(aws({QStringLiteral("s3"), QStringLiteral("cp"), source,
                     QStringLiteral("s3://%1/%2").arg(m_bucket, key)}));
    } else {
        QVERIFY(
            aws({QStringLiteral("s3api"), QStringLiteral("put-object"), QStringLiteral("--bucket"),
                 m_bucket, QStringLiteral("--key"), key, QStringLiteral("--body"), source}));
    }
    const auto client = m_moto.client();
    // The ETag of an object uploaded in parts carries a dash and the part count, while a plain one
    // does not. This confirms which way the CLI uploaded. It holds for the present rows because
    // none lies between 5 and 8 MiB, where "s3 cp" would still send one request.
    QCOMPARE(client->headObject(m_bucket, key).etag->contains(QLatin1Char('-')), size > kPart);

    // The key's own folders become part of the path, as in "got/with space/a b.txt". The test does
    // not create them, so the download has to.
    const QString destination = m_dir.filePath(QStringLiteral("got/") + key);
    QCOMPARE(client->download(m_bucket, key, destination, R2Client::ExistingFilePolicy::replace),
             destination);
    QCOMPARE(TestFiles::read(destination), data);
}

QTEST_GUILESS_MAIN(TstR2ClientInterop)
#include "tst_r2clientinterop.moc"
