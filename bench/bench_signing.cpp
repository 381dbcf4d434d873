// Prints how many header-form signatures and how many 1000-entry ListObjectsV2 pages the R2
// client's signer and XML reader get through per second on this machine.

#include "core/s3/sigv4signer.h"
#include "core/s3/xmlnode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

// Measures two steps that need only the processor and no network: signing one GET request and
// parsing one made-up listing page. main prepares the inputs once, perSecond repeats a step for
// this long and turns the rounds into a rate. The results are added to a shared sum that decides
// the exit code, so the measured work has a visible use.
constexpr qint64 kRunMilliseconds = 2000;
constexpr int kPageEntries = 1000;

template <typename Work> double perSecond(Work &&work)
{
    QElapsedTimer timer;
    timer.start();
    qint64 rounds = 0;
    // The clock is read before each round, so a round that has begun is always finished, and the
    // cost of reading the clock is part of the rate.
    while (timer.elapsed() < kRunMilliseconds) {
        work();
        ++rounds;
    }
    // Divides by the time really taken, as the last round may overrun: 500 rounds in 2010 ms give
    // about 248.8 per second.
    return rounds * 1000.0 / timer.elapsed();
}

QByteArray listingPage()
{
    QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                      "<Name>bench</Name><Prefix>photos/</Prefix><KeyCount>1000</KeyCount>"
                      "<MaxKeys>1000</MaxKeys><Delimiter>/</Delimiter><IsTruncated>true"
                      "</IsTruncated><NextContinuationToken>1ueGcxLPRx1Tr/XYExHnhbYLgveDs2J"
                      "</NextContinuationToken>";
    // Numbers and sizes keep their digit count throughout, with sizes from 1000000 to 1036963, so
    // all entries are equally long.
    for (int i = 0; i < kPageEntries; ++i) {
        page += "<Contents><Key>photos/2025/IMG_" + QByteArray::number(100000 + i) +
                ".jpg</Key><LastModified>2025-01-31T23:59:59.123Z</LastModified>"
                "<ETag>&quot;9b2cf535f27731c974343645a3985328&quot;</ETag><Size>" +
                QByteArray::number(1000000 + i * 37) +
                "</Size><StorageClass>STANDARD</StorageClass></Contents>";
    }
    return page + "</ListBucketResult>";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    const SigV4Signer signer({QStringLiteral("0123456789abcdef0123456789abcdef"),
                              SigV4Signer::sha256Hex("bench secret")},
                             QStringLiteral("auto"), QStringLiteral("s3"));
    const QString host = QStringLiteral("0123456789abcdef.r2.cloudflarestorage.com");
    const QueryItems query{{QStringLiteral("list-type"), QStringLiteral("2")},
                           {QStringLiteral("prefix"), QStringLiteral("photos/2025/")},
                           {QStringLiteral("delimiter"), QStringLiteral("/")},
                           {QStringLiteral("max-keys"), QStringLiteral("1000")}};
    // The hash and the date are fixed before the loop, so the rate covers neither hashing a body
    // nor asking for the time.
    const QString bodyHash = SigV4Signer::sha256Hex({});
    const QDateTime date = QDateTime::currentDateTimeUtc();
    qsizetype sink = 0;

    const double signatures = perSecond([&] {
        sink += signer
                    .signedHeaders(QStringLiteral("GET"), host, QStringLiteral("/bench"), query, {},
                                   bodyHash, date)
                    .size();
    });
    out << "header-form signatures per second: " << qRound64(signatures) << "\n";

    const QByteArray page = listingPage();
    // Each round builds the whole tree and then collects its entries. A page that does not parse
    // adds 0 instead of dereferencing an empty result.
    const double pages = perSecond([&] {
        const auto root = XmlNode::parse(page);
        sink += root ? root->all(u"Contents").size() : 0;
    });
    out << "1000-entry ListObjectsV2 pages parsed per second: " << QString::number(pages, 'f', 1)
        << " (" << page.size() / 1024 << " KiB a page)\n";

    return sink > 0 ? 0 : 1;
}
