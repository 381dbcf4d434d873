// Lists a whole bucket with the R2 client, page by page, and prints the key count and the time.
//   bench_listing ENDPOINT BUCKET            list
//   bench_listing ENDPOINT BUCKET --seed N   first create the bucket with N empty objects
//   bench_listing --parse [ROUNDS]           reads a 1,000-object reply ROUNDS times (200) and
//                                            prints the time a page takes, and the time the XML
//                                            tokenising alone takes
// ENDPOINT is a loopback S3 server such as http://127.0.0.1:9000 (moto).
#include "core/net/httptransport.h"
#include "core/s3/listingreader.h"
#include "core/s3/r2client.h"
#include "core/s3/sigv4signer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Both the seeding requests and the listing client use these credentials, so the listing reads as
// the same user that created the bucket.
const S3Credentials kCredentials{QStringLiteral("bench"), QStringLiteral("bench")};

// Sends one signed PUT with no body, which creates a bucket for "/bench" and an empty object for
// "/bench/dir-3/key-000123". `path` must start with a slash and `endpoint` must not end with one,
// since the two are simply joined.
void put(const HttpTransport &transport, const QUrl &endpoint, const QString &path)
{
    // moto takes the signing region as the new bucket's region; us-east-1 needs no location.
    const SigV4Signer signer(kCredentials, QStringLiteral("us-east-1"), QStringLiteral("s3"));
    HttpRequest request;
    request.method = "PUT";
    // The URL carries the encoded path while the signer below gets the plain one, so only this
    // line encodes it here.
    request.url = (endpoint.toString() + SigV4Signer::encodePath(path)).toUtf8();
    const HeaderMap headers =
        signer.signedHeaders(QStringLiteral("PUT"), endpoint.authority(), path, {},
                             {{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}},
                             SigV4Signer::sha256Hex({}), QDateTime::currentDateTimeUtc());
    // Everything the signer returns is sent, because a signed header that is missing or changed
    // makes the signature fail to match.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.headers.append({it.key().toUtf8(), it.value().toUtf8()});
    const HttpResponse response = transport.perform(request, {});
    // qFatal aborts the whole process, also when it is called from one of the seeding threads, so
    // a partly filled bucket never counts as success.
    if (response.status != 200)
        qFatal("seeding %s failed: HTTP %d", qPrintable(path), response.status);
}

// Creates the bucket on the calling thread, since no key can be stored before it exists, then lets
// eight threads store the objects.
void seed(const QUrl &endpoint, const QString &bucket, int count)
{
    HttpTransport transport;
    put(transport, endpoint, QLatin1Char('/') + bucket);
    // The counter hands out each number once across all threads. Each worker stops on the first
    // number at or past `count`, so with 100 objects it ends at 108.
    std::atomic<int> next = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&] {
            HttpTransport own;
            for (int i = next++; i < count; i = next++) {
                // The last digit picks one of ten folders and the number is padded to six digits:
                // 123 becomes /bench/dir-3/key-000123.
                put(own, endpoint,
                    QStringLiteral("/%1/dir-%2/key-%3")
                        .arg(bucket)
                        .arg(i % 10)
                        .arg(i, 6, 10, QLatin1Char('0')));
            }
        });
    }
    // The workers hold references to locals of this function, so all of them must finish before it
    // returns.
    for (auto &worker : workers)
        worker.join();
}

// A full ListObjectsV2 page as R2 sends it, names percent-encoded.
QByteArray listingReply()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult "
                     "xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Name>bench</Name>"
                     "<Prefix>photos%2F</Prefix><MaxKeys>1000</MaxKeys><KeyCount>1000</KeyCount>"
                     "<EncodingType>url</EncodingType><IsTruncated>true</IsTruncated>"
                     "<NextContinuationToken>1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J/wm36Hy4vbOwM="
                     "</NextContinuationToken>";
    // Names run from IMG_100000 to IMG_100999 and keep one width. Sizes grow from 17 to 2045969,
    // so the digits to read vary from object to object.
    for (int i = 0; i < 1000; ++i) {
        xml += "<Contents><Key>photos%2F2024%2Fholiday+pictures%2FIMG_" +
               QByteArray::number(100000 + i) +
               ".jpg</Key><LastModified>2024-05-01T10:20:30.123Z</LastModified>"
               "<ETag>&quot;d41d8cd98f00b204e9800998ecf8427e&quot;</ETag><Size>" +
               QByteArray::number(2048 * i + 17) +
               "</Size><StorageClass>STANDARD</StorageClass>"
               "</Contents>";
    }
    for (int i = 0; i < 20; ++i)
        xml += "<CommonPrefixes><Prefix>photos%2Falbum-" + QByteArray::number(i) +
               "%2F</Prefix></CommonPrefixes>";
    return xml + "</ListBucketResult>";
}

// The median of `rounds` timings of `work`, in milliseconds.
template <typename F> double medianMs(int rounds, F work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: 200 rounds give index 100,
    // the 101st smallest. `rounds` must be at least 1, or there is no element to return.
    return times[times.size() / 2];
}

int parseBench(int rounds, QTextStream &out)
{
    const QByteArray body = listingReply();
    // Summed over all rounds and checked at the end: 200 rounds must yield 200,000 objects,
    // otherwise the exit code is 1. The 20 common prefixes are not part of that sum.
    qsizetype objects = 0;
    const double page = medianMs(rounds, [&] {
        objects += ListingReader::objectPage(body, QStringLiteral("photos/")).objects.size();
    });
    qint64 tokens = 0;
    const double tokenising = medianMs(rounds, [&] {
        QXmlStreamReader reader(body);
        reader.setNamespaceProcessing(false);
        // atEnd also turns true after a parse error, so a malformed body ends the loop instead of
        // hanging it.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    });
    out << "1000-object page (" << body.size() << " bytes): " << page << " ms to read, "
        << tokenising << " ms to tokenise (median of " << rounds << ")\n";
    return objects == qsizetype(rounds) * 1000 && tokens > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    // Tested before the argument count, because this mode needs neither an endpoint nor a bucket.
    if (args.size() >= 2 && args[1] == QLatin1String("--parse"))
        return parseBench(args.size() >= 3 ? args[2].toInt() : 200, out);
    if (args.size() < 3) {
        out << "usage: bench_listing ENDPOINT BUCKET [--seed N] | bench_listing --parse [ROUNDS]\n";
        return 2;
    }
    const QUrl endpoint(args[1]);
    const QString bucket = args[2];
    // Seeding ends the run, so its time never mixes with the listing figure; a second run without
    // --seed does the listing.
    if (args.size() == 5 && args[3] == QLatin1String("--seed")) {
        seed(endpoint, bucket, args[4].toInt());
        return 0;
    }

    R2Client client(QStringLiteral("bench.r2.cloudflarestorage.com"), kCredentials,
                    {endpoint, RetryTiming::system(), {}});
    QElapsedTimer timer;
    timer.start();
    qint64 keys = 0;
    // Without a token the first request asks for the start of the listing; an empty result from
    // nextPageToken ends the loop.
    std::optional<QString> token;
    // Lives outside the loop so that nextPageToken sees the same set for every page of this
    // listing.
    QSet<QString> sent;
    do {
        const ObjectPage page = client.listObjects(bucket, {}, std::nullopt, token, 1000);
        keys += page.objects.size();
        token = nextPageToken(page, sent);
    } while (token);
    out << keys << " keys in " << timer.elapsed() << " ms\n";
    return 0;
}
