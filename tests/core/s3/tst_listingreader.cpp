/*
 * Feeds hand-written XML replies to ListingReader and checks the buckets, objects, prefixes and
 * paging state that come out. It draws the line between three outcomes: an entry that is skipped,
 * a field that falls back to a default, and a whole page that fails with S3Error. The free
 * function nextPageToken() is tested on top, with pages parsed by objectPage() and one set of sent
 * tokens carried from page to page. Bodies are mostly built by small helpers, so that each row
 * shows only the part that matters.
 */
#include "core/s3/listingreader.h"
#include "core/s3/s3error.h"

#include <QTest>

namespace {

// The root has no namespace here, and replies in this form must be accepted; only a foreign
// namespace is refused further down.
QByteArray listing(const QByteArray &elements)
{
    return "<ListBucketResult>" + elements + "</ListBucketResult>";
}

} // namespace

// Reading listing replies: what counts, what is skipped, what takes a default, what fails.
class TstListingReader : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bucketList();
    void bucketListWithoutBuckets();
    void decimalSize_data();
    void decimalSize();
    void truncation_data();
    void truncation();
    void nextPageToken_data();
    void nextPageToken();
    void objectEntries();
    void keysAndPrefixesAreTakenExactly();
    void urlEncodedNamesAreDecodedWhenTheReplySaysSo_data();
    void urlEncodedNamesAreDecodedWhenTheReplySaysSo();
    void folderMarkerIsLeftOutOnlyForItsOwnListing();
    void firstElementOfANameAndItsOwnTextCount();
    void readsNestingUpToTheLimit();
    void unreadableBodiesFail_data();
    void unreadableBodiesFail();
    void pagesThatCannotBeTakenAtTheirWordFail_data();
    void pagesThatCannotBeTakenAtTheirWordFail();
};

void TstListingReader::bucketList()
{
    // Five entries, of which three count: the one without a Name and the one whose Name is only
    // blanks are dropped. A missing or unreadable date does not drop a bucket.
    const QByteArray body = R"(<?xml version="1.0" encoding="UTF-8"?>
<ListAllMyBucketsResult xmlns="http://s3.amazonaws.com/doc/2006-03-01/">
  <Owner><ID>x</ID></Owner>
  <Buckets>
    <Bucket>
      <Name>
        zebra
      </Name>
      <CreationDate>2024-05-01T10:20:30.123Z</CreationDate>
    </Bucket>
    <Bucket><Name>apple</Name><CreationDate>yesterday</CreationDate></Bucket>
    <Bucket><CreationDate>2024-05-01T10:20:30Z</CreationDate></Bucket>
    <Bucket><Name>   </Name></Bucket>
    <Bucket><Name>mango</Name></Bucket>
  </Buckets>
</ListAllMyBucketsResult>)";
    const QList<Bucket> buckets = ListingReader::buckets(body);
    QCOMPARE(buckets.size(), 3);
    QCOMPARE(buckets[0].name, QStringLiteral("zebra")); // reply order, trimmed
    // The fraction .123 must survive as 123 milliseconds, and the Z makes the time UTC.
    QCOMPARE(buckets[0].creationDate,
             QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123), Qt::UTC));
    QCOMPARE(buckets[1].name, QStringLiteral("apple"));
    // "yesterday" gives no date at all instead of an invalid QDateTime, so callers need to test
    // only the optional.
    QVERIFY(!buckets[1].creationDate);
    QCOMPARE(buckets[2].name, QStringLiteral("mango"));
    QVERIFY(!buckets[2].creationDate);
}

void TstListingReader::bucketListWithoutBuckets()
{
    QVERIFY(ListingReader::buckets("<ListAllMyBucketsResult/>").isEmpty());
    // An account may hold far more buckets than any other reply holds elements.
    QByteArray many = "<ListAllMyBucketsResult><Buckets>";
    // Two elements per bucket make 200000, plus the root and Buckets: a limit on elements that
    // suits object pages must not cut this list short.
    for (int i = 0; i < 100000; ++i)
        many += "<Bucket><Name>b" + QByteArray::number(i) + "</Name></Bucket>";
    QCOMPARE(ListingReader::buckets(many + "</Buckets></ListAllMyBucketsResult>").size(), 100000);
}

void TstListingReader::decimalSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("size");
    const std::optional<qint64> none;
    QTest::newRow("plain") << "42" << std::optional<qint64>(42);
    QTest::newRow("zero") << "0" << std::optional<qint64>(0);
    QTest::newRow("largest") << "9223372036854775807"
                             << std::optional<qint64>(std::numeric_limits<qint64>::max());
    // One more than the largest qint64. It must give no value, neither a wrapped negative number
    // nor one clamped to the maximum.
    QTest::newRow("past 64 bits") << "9223372036854775808" << none;
    QTest::newRow("negative") << "-5" << none;
    // Number parsers often take a leading plus sign; here the text must consist of digits alone.
    QTest::newRow("plus") << "+7" << none;
    QTest::newRow("trailing letters") << "12abc" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("inner blank") << "1 2" << none;
    // These are decimal digits to Unicode, and QChar::isDigit() accepts them, but only ASCII 0 to
    // 9 count as a size.
    QTest::newRow("arabic-indic digits") << QStringLiteral("٤٢") << none;
}

void TstListingReader::decimalSize()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, size);
    QCOMPARE(ListingReader::decimalSize(text), size);
}

void TstListingReader::truncation_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("true") << QByteArray("<IsTruncated>true</IsTruncated>") << true;
    // Blanks and line breaks around the word are ignored, but its case is not: the rows below with
    // True, TRUE and 1 all read as false.
    QTest::newRow("true with line breaks")
        << QByteArray("<IsTruncated>\n  true\n</IsTruncated>") << true;
    QTest::newRow("True") << QByteArray("<IsTruncated>True</IsTruncated>") << false;
    QTest::newRow("TRUE") << QByteArray("<IsTruncated>TRUE</IsTruncated>") << false;
    QTest::newRow("1") << QByteArray("<IsTruncated>1</IsTruncated>") << false;
    QTest::newRow("absent") << QByteArray() << false;
}

void TstListingReader::truncation()
{
    QFETCH(QByteArray, element);
    QFETCH(bool, truncated);
    const ObjectPage page = ListingReader::objectPage(listing(element), {});
    QCOMPARE(page.isTruncated, truncated);
}

void TstListingReader::nextPageToken_data()
{
    // Each page's elements; the listing fails at page `failsAt` (counted from 0), or never (-1).
    QTest::addColumn<QByteArrayList>("pages");
    QTest::addColumn<int>("failsAt");
    // Builds the elements of a page that says more follows and names the token to ask with.
    const auto truncated = [](const QByteArray &token) {
        return "<IsTruncated>true</IsTruncated><NextContinuationToken>" + token +
               "</NextContinuationToken>";
    };
    QTest::newRow("tokens, then the end")
        << QByteArrayList{truncated(" 1/a+b= "), truncated("2"), "<IsTruncated>false</IsTruncated>"}
        << -1;
    // The token is ignored once the page says it is the last, so the expected result is nullopt
    // and not "t".
    QTest::newRow("not truncated, with a token")
        << QByteArrayList{"<IsTruncated>false</IsTruncated>"
                          "<NextContinuationToken>t</NextContinuationToken>"}
        << -1;
    // Asking again without a token would start over, and the count would look complete.
    QTest::newRow("truncated with an empty token")
        << QByteArrayList{truncated("1"), "<IsTruncated>true</IsTruncated><NextContinuationToken/>"}
        << 1;
    QTest::newRow("truncated without a token")
        << QByteArrayList{"<IsTruncated>true</IsTruncated>"} << 0;
    // The first page is fine; the second names a token that was already sent, and following it
    // would loop forever.
    QTest::newRow("one token repeated") << QByteArrayList{truncated("t"), truncated("t")} << 1;
    // No token here equals the one just before it, so comparing neighbours would miss the loop.
    // The third page fails because "a" is still in the set.
    QTest::newRow("two tokens cycling")
        << QByteArrayList{truncated("a"), truncated("b"), truncated("a")} << 2;
}

void TstListingReader::nextPageToken()
{
    QFETCH(QByteArrayList, pages);
    QFETCH(int, failsAt);
    // One set serves the whole listing. The test never inserts into it: nextPageToken() has to
    // record each token itself, or the repeats would go unnoticed.
    QSet<QString> sent;
    for (int i = 0; i < pages.size(); ++i) {
        const ObjectPage page = ListingReader::objectPage(listing(pages[i]), {});
        if (i == failsAt) {
            // The leading :: is needed, since inside this class the plain name means the test
            // method, which takes no arguments.
            QVERIFY_THROWS_EXCEPTION(S3Error, ::nextPageToken(page, sent));
            return;
        }
        const std::optional<QString> token = ::nextPageToken(page, sent);
        QCOMPARE(token, page.isTruncated ? page.nextContinuationToken : std::nullopt);
    }
    // Getting through all pages is right only for rows marked -1; a row whose failing page was
    // never reached is caught here.
    QCOMPARE(failsAt, -1);
}

void TstListingReader::objectEntries()
{
    // Four Contents entries, of which two count. The one without a Key and the one with an empty
    // Key name no object and are skipped without failing the page.
    const QByteArray body = R"(<ListBucketResult>
  <IsTruncated>true</IsTruncated>
  <NextContinuationToken></NextContinuationToken>
  <Contents><Key>a.txt</Key><Size> 42 </Size><ETag>"ab"cd"</ETag>
    <LastModified>2024-05-01T10:20:30Z</LastModified></Contents>
  <Contents><Size>5</Size></Contents>
  <Contents><Key></Key></Contents>
  <Contents><Key>b.txt</Key><LastModified>yesterday</LastModified></Contents>
</ListBucketResult>)";
    const ObjectPage page = ListingReader::objectPage(body, {});
    QVERIFY(page.isTruncated);
    // An empty token element gives an empty string, while an absent one gives nullopt, as the last
    // check shows. objectPage() only reports this; it is nextPageToken() that refuses it.
    QCOMPARE(page.nextContinuationToken, std::optional<QString>(QString()));
    QCOMPARE(page.objects.size(), 2);
    const S3Object &a = page.objects[0];
    QCOMPARE(a.key, QStringLiteral("a.txt"));
    QCOMPARE(a.size, 42);
    // Every quote goes, not just the outer pair: "ab"cd" in its quotes becomes abcd.
    QCOMPARE(a.etag, QStringLiteral("abcd"));
    QCOMPARE(a.lastModified, QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC));
    const S3Object &b = page.objects[1];
    // A missing Size reads as 0. A Size that is present but not a number fails the whole page
    // instead, as tested at the end.
    QCOMPARE(b.size, 0);
    QVERIFY(b.etag.isEmpty());
    QVERIFY(!b.lastModified);

    QVERIFY(!ListingReader::objectPage("<ListBucketResult/>", {}).nextContinuationToken);
}

void TstListingReader::keysAndPrefixesAreTakenExactly()
{
    // A blank at the end of a key names another object; it must survive the listing.
    const QByteArray body =
        "<ListBucketResult><CommonPrefixes><Prefix> spaced/ </Prefix></CommonPrefixes>"
        "<CommonPrefixes><Prefix></Prefix></CommonPrefixes>"
        "<CommonPrefixes></CommonPrefixes>"
        "<Contents><Key> a.txt </Key></Contents></ListBucketResult>";
    const ObjectPage page = ListingReader::objectPage(body, {});
    // Three CommonPrefixes give two: an empty Prefix is kept as an empty string, while an entry
    // with no Prefix is skipped. The list needs its own parentheses, or the macro would split it
    // at the comma.
    QCOMPARE(page.commonPrefixes, (QStringList{QStringLiteral(" spaced/ "), QString()}));
    QCOMPARE(page.objects.size(), 1);
    QCOMPARE(page.objects.first().key, QStringLiteral(" a.txt "));
}

void TstListingReader::urlEncodedNamesAreDecodedWhenTheReplySaysSo_data()
{
    QTest::addColumn<QByteArray>("encodingType");
    QTest::addColumn<QByteArray>("listed");
    QTest::addColumn<QString>("name");

    // The order of decoding matters: plus signs become blanks first, then escapes are resolved,
    // giving "a b+c". The other way round, %2B would turn into a plus and then into a blank.
    QTest::newRow("plus is a space")
        << QByteArray("url") << QByteArray("a+b%2Bc") << QStringLiteral("a b+c");
    // XML 1.0 has no way to write U+0001, and parsers turn a bare carriage return into a line
    // feed, so such names arrive intact only as escapes.
    QTest::newRow("what XML cannot carry")
        << QByteArray("url") << QByteArray("cr%0D lf%0A tab%09 one%01 %3C%26%3E%22%27")
        << QStringLiteral("cr\r lf\n tab\t one\u0001 <&>\"'");
    // The blanks around "url" must not keep the encoding from being recognised.
    QTest::newRow("UTF-8") << QByteArray(" url ") << QByteArray("%C3%BC%2F%E3%83%95")
                           << QStringLiteral("ü/フ");
    // An escaped U+FFFD is a real name, not a stand-in for bytes that failed to decode.
    QTest::newRow("escaped replacement character")
        << QByteArray("url") << QByteArray("x%EF%BF%BD") << QStringLiteral("x\uFFFD");
    QTest::newRow("lower-case hex")
        << QByteArray("url") << QByteArray("%c3%bc") << QStringLiteral("ü");
    // Without the encoding the same characters are the name itself: decoding them would produce
    // the key of another object. The next row asks the same for an encoding other than url.
    QTest::newRow("not encoded") << QByteArray() << QByteArray("a+b%20c")
                                 << QStringLiteral("a+b%20c");
    QTest::newRow("another encoding")
        << QByteArray("base64") << QByteArray("a+b%20c") << QStringLiteral("a+b%20c");
}

void TstListingReader::urlEncodedNamesAreDecodedWhenTheReplySaysSo()
{
    QFETCH(QByteArray, encodingType);
    QFETCH(QByteArray, listed);
    QFETCH(QString, name);

    QByteArray body = "<ListBucketResult>";
    // An empty value leaves the element out entirely, which stands for a reply that says nothing
    // about encoding.
    if (!encodingType.isEmpty())
        body += "<EncodingType>" + encodingType + "</EncodingType>";
    body += "<CommonPrefixes><Prefix>" + listed +
            "/</Prefix></CommonPrefixes>"
            "<Contents><Key>" +
            listed +
            "</Key></Contents>"
            "<Contents><Key>" +
            listed + "/</Key></Contents></ListBucketResult>";
    // Listed inside the folder `name`/: its own marker is left out once decoded.
    const ObjectPage page = ListingReader::objectPage(body, name + QLatin1Char('/'));
    QCOMPARE(page.commonPrefixes, QStringList{name + QLatin1Char('/')});
    // Two entries are listed, and the one ending in a slash equals the prefix only after decoding:
    // "a+b%2Bc/" has to become "a b+c/" before the comparison.
    QCOMPARE(page.objects.size(), 1);
    QCOMPARE(page.objects.first().key, name);
}

void TstListingReader::folderMarkerIsLeftOutOnlyForItsOwnListing()
{
    const QByteArray body = "<ListBucketResult><Contents><Key>photos/</Key></Contents>"
                            "<Contents><Key>photos/a.jpg</Key></Contents>"
                            "<Contents><Key>photos</Key></Contents>"
                            "<Contents><Key>/</Key></Contents></ListBucketResult>";
    // Reads the same body again for each prefix, so any difference in the keys comes from the
    // prefix alone.
    auto keys = [&](const QString &prefix) {
        QStringList result;
        for (const S3Object &object : ListingReader::objectPage(body, prefix).objects)
            result.append(object.key);
        return result;
    };
    // Only the key equal to the prefix goes. "photos" without the slash is an object of its own
    // and stays, as does "/".
    QCOMPARE(keys(QStringLiteral("photos/")),
             (QStringList{QStringLiteral("photos/a.jpg"), QStringLiteral("photos"),
                          QStringLiteral("/")}));
    // The key "photos" equals this prefix and still stays: a prefix that does not end in a slash
    // names no folder, so it has no marker to leave out.
    QCOMPARE(keys(QStringLiteral("photos")),
             (QStringList{QStringLiteral("photos/"), QStringLiteral("photos/a.jpg"),
                          QStringLiteral("photos"), QStringLiteral("/")}));
    // With an empty prefix nothing is a marker, not even the key "/".
    QCOMPARE(keys(QString()).size(), 4);
}

void TstListingReader::firstElementOfANameAndItsOwnTextCount()
{
    // The encoding named last still applies to the names before it; elements below other
    // elements are not the page's, and CDATA is not text.
    const QByteArray body = "<ListBucketResult><IsTruncated>true</IsTruncated>"
                            "<IsTruncated>false</IsTruncated>"
                            "<NextContinuationToken>t<x>u</x>1</NextContinuationToken>"
                            "<Contents><Key>a%20<x>b</x>c<![CDATA[d]]></Key><Key>z</Key>"
                            "<Size>1</Size><Size>2</Size><ETag><q>x</q>\"e\"</ETag></Contents>"
                            "<Other><Contents><Key>hidden</Key></Contents></Other>"
                            "<CommonPrefixes><Prefix>p%2F</Prefix><Prefix>q/</Prefix>"
                            "</CommonPrefixes>"
                            "<EncodingType>url</EncodingType><EncodingType>x</EncodingType>"
                            "</ListBucketResult>";
    const ObjectPage page = ListingReader::objectPage(body, {});
    QVERIFY(page.isTruncated);
    // The text of the nested x element is left out and the pieces around it are joined: t and 1
    // give "t1".
    QCOMPARE(page.nextContinuationToken, std::optional<QString>(QStringLiteral("t1")));
    QCOMPARE(page.commonPrefixes, QStringList{QStringLiteral("p/")});
    QCOMPARE(page.objects.size(), 1);
    // Traced through: "a%20", then b skipped as nested, then c, then d skipped as CDATA gives
    // "a%20c", which decodes to "a c". The second Key is ignored.
    QCOMPARE(page.objects.first().key, QStringLiteral("a c"));
    QCOMPARE(page.objects.first().size, 1);
    // The nested q element is dropped with its text, then the quotes around e are removed.
    QCOMPARE(page.objects.first().etag, QStringLiteral("e"));
}

void TstListingReader::readsNestingUpToTheLimit()
{
    const auto nested = [](int levels) {
        // The root, a Contents entry with its Key, and filler levels inside the key.
        QByteArray open = "<ListBucketResult><Contents><Key>k";
        QByteArray close = "</Key></Contents></ListBucketResult>";
        // Starts at 4 because the root, Contents and Key already take three levels. For 32 levels
        // it adds 29 fillers.
        for (int level = 4; level <= levels; ++level) {
            open += "<n>";
            close.prepend("</n>");
        }
        return open + close;
    };
    // 32 levels are still read and 33 fail, which pins the limit from both sides.
    QCOMPARE(ListingReader::objectPage(nested(32), {}).objects.size(), 1);
    QVERIFY_THROWS_EXCEPTION(S3Error, ListingReader::objectPage(nested(33), {}));
}

void TstListingReader::unreadableBodiesFail_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Service Unavailable");
    QTest::newRow("truncated") << QByteArray("<ListBucketResult><Contents><Key>a");
    // Legal as far as it goes, but there is no root element, so it must not pass for an empty
    // page.
    QTest::newRow("declaration only") << QByteArray("<?xml version=\"1.0\"?>");
    QTest::newRow("two roots") << QByteArray("<ListBucketResult/><ListBucketResult/>");
    // Entities are refused, never expanded.
    QTest::newRow("entity declaration")
        << QByteArray("<!DOCTYPE R [<!ENTITY k \"key\">]><ListBucketResult><Contents><Key>&k;"
                      "</Key></Contents></ListBucketResult>");
    // The DOCTYPE alone is enough for a refusal, even if it declares nothing.
    QTest::newRow("DTD without entities") << QByteArray("<!DOCTYPE R><ListBucketResult/>");
    QTest::newRow("undeclared entity")
        << QByteArray("<ListBucketResult><Contents><Key>&k;</Key></Contents></ListBucketResult>");
}

void TstListingReader::unreadableBodiesFail()
{
    QFETCH(QByteArray, body);
    // Written as try and catch because the kind is checked as well as the type. QFAIL returns
    // instead of throwing, so it does not end up in the handler.
    try {
        ListingReader::objectPage(body, {});
        QFAIL("an unreadable page was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::UnparsableResponse);
    }
    // The bucket list must refuse the same bodies, though here any S3Error will do.
    QVERIFY_THROWS_EXCEPTION(S3Error, ListingReader::buckets(body));
}

void TstListingReader::pagesThatCannotBeTakenAtTheirWordFail_data()
{
    QTest::addColumn<QByteArray>("body");
    // Makes a page whose only doubtful part is the size, so a failure can't come from anything
    // else.
    const auto sized = [](const QByteArray &size) {
        return listing("<Contents><Key>k</Key><Size>" + size + "</Size></Contents>");
    };
    // Declares the url encoding, without which the escapes below would be taken as literal text
    // and accepted.
    const auto named = [](const QByteArray &key) {
        return listing("<EncodingType>url</EncodingType><Contents><Key>" + key +
                       "</Key></Contents>");
    };
    // Well-formed XML, so parsing succeeds; only the root's name shows that it isn't a listing.
    // Read leniently, it would look like an empty bucket.
    QTest::newRow("HTML page") << QByteArray("<html><body><p>Welcome</p></body></html>");
    QTest::newRow("another document") << QByteArray("<ListAllMyBucketsResult/>");
    QTest::newRow("another namespace")
        << QByteArray("<ListBucketResult xmlns=\"urn:other\"><Contents><Key>k</Key></Contents>"
                      "</ListBucketResult>");
    // The namespace is the one S3 uses, yet a root written with a prefix is refused too.
    QTest::newRow("prefixed root") << QByteArray(
        "<s3:ListBucketResult xmlns:s3=\"http://s3.amazonaws.com/doc/2006-03-01/\"/>");
    // Invalid UTF-8 all decoded to the same U+FFFD, so a delete of one acted on another.
    QTest::newRow("byte FF") << named("x%FF");
    QTest::newRow("byte FE") << named("x%FE");
    // C3 opens a sequence of two bytes, and the second one is missing.
    QTest::newRow("cut sequence") << named("x%C3");
    // C0 AF is a two-byte spelling of the slash, which UTF-8 forbids; decoding it leniently would
    // put a path separator into the key.
    QTest::newRow("overlong slash") << named("x%C0%AF");
    // ED A0 80 would be U+D800, half of a surrogate pair and not a character by itself.
    QTest::newRow("surrogate") << named("x%ED%A0%80");
    QTest::newRow("escape not hex") << named("%G1");
    QTest::newRow("escape cut short") << named("x%4");
    QTest::newRow("lone percent") << named("x%");
    // Prefixes are decoded under the same rule as keys, so one bad prefix fails the page even when
    // it lists no objects.
    QTest::newRow("bad common prefix")
        << listing("<EncodingType>url</EncodingType><CommonPrefixes><Prefix>x%FF/</Prefix>"
                   "</CommonPrefixes>");
    QTest::newRow("negative size") << sized("-5");
    QTest::newRow("size past 64 bits") << sized("9223372036854775808");
    QTest::newRow("size with letters") << sized("12abc");
    // Only blanks, so nothing is left to read as a number. Unlike a missing Size, this does not
    // fall back to 0.
    QTest::newRow("empty size") << sized("  ");
}

// One bad entry must fail the whole page: skipping it would leave a listing that looks complete
// but lacks an object.
void TstListingReader::pagesThatCannotBeTakenAtTheirWordFail()
{
    QFETCH(QByteArray, body);
    try {
        ListingReader::objectPage(body, {});
        QFAIL("a page that cannot be trusted was accepted");
    } catch (const S3Error &e) {
        QCOMPARE(e.kind(), S3Error::Kind::UnparsableResponse);
    }
}

QTEST_GUILESS_MAIN(TstListingReader)
#include "tst_listingreader.moc"
