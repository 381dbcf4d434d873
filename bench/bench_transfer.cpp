// Uploads a file to, or downloads an object from, a loopback S3 server with the R2 client, the way
// the app does (multipart above 200 MiB, 100 MiB parts, body streamed from and to disk), and
// prints the time and the throughput. Run under /usr/bin/time -v for the peak memory.
//   bench_transfer ENDPOINT BUCKET KEY upload FILE
//   bench_transfer ENDPOINT BUCKET KEY download FILE
// ENDPOINT is a loopback S3 server such as http://127.0.0.1:9000 (moto).
#include "core/error.h"
#include "core/s3/r2client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

const S3Credentials kCredentials{QStringLiteral("bench"), QStringLiteral("bench")};
constexpr qint64 kMultipartThreshold = 200 * 1024 * 1024; // the app's default

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() != 6 ||
        (args[4] != QLatin1String("upload") && args[4] != QLatin1String("download"))) {
        out << "usage: bench_transfer ENDPOINT BUCKET KEY upload|download FILE\n";
        return 2;
    }
    const QUrl endpoint(args[1]);
    const QString &bucket = args[2];
    const QString &key = args[3];
    const QString &file = args[5];

    R2Client client(QStringLiteral("bench.r2.cloudflarestorage.com"), kCredentials,
                    {endpoint, RetryTiming::system(), {}});
    QElapsedTimer timer;
    timer.start();
    try {
        if (args[4] == QLatin1String("upload")) {
            client.upload(file, bucket, key, QStringLiteral("application/octet-stream"),
                          kMultipartThreshold);
        } else {
            client.download(bucket, key, file, R2Client::ExistingFilePolicy::replace);
        }
    } catch (const CairnboxError &e) {
        out << args[4] << " failed: " << e.text() << '\n';
        return 1;
    }
    const qint64 ms = timer.elapsed();
    const double mib = double(QFileInfo(file).size()) / (1024 * 1024);
    out << args[4] << ' ' << mib << " MiB in " << ms << " ms, "
        << (ms > 0 ? mib * 1000 / double(ms) : 0.0) << " MiB/s\n";
    return 0;
}
