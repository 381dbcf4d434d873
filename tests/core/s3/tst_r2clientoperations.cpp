/*
 * Drives the client operations that take many requests and checks both the text of their errors
 * and what is left in the bucket afterwards. Tests of stored results work on moto, each in a
 * bucket of its own, and compare the whole list of keys that remain. Tests of failures use a fault
 * server in one of two ways: as a script of queued replies, which are used up in the order in
 * which the client sends its requests, or as a proxy that forwards to moto except where a rule
 * answers instead. A scripted test thus fixes the number and order of requests too, so a change to
 * the client's sequence of calls shifts every later reply.
 */
#include "core/error.h"
#include "core/s3/r2client.h"
#include "core/s3/renameerror.h"
#include "core/s3/s3error.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"

#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

// Qt Test carries data columns as QVariant values, so the reply type needs a metatype. The macro
// belongs at global scope, and initTestCase registers the type at run time.
Q_DECLARE_METATYPE(FaultServer::Reply)

namespace {

// The smallest bodies that count as success for a copy and for a batch deletion. A 200 with some
// other body does not count as a copy, as the rows of renameEndsAsItsMessageSays_data show.
const QByteArray kCopied = "<CopyObjectResult><ETag>&quot;c&quot;</ETag></CopyObjectResult>";
const QByteArray kDeleted = "<DeleteResult/>";

// One ListObjectsV2 page of these keys.
FaultServer::Reply page(const QStringList &keys, bool truncated = false,
                        const QByteArray &token = {})
{
    QByteArray xml = "<ListBucketResult><IsTruncated>" + QByteArray(truncated ? "true" : "false") +
                     "</IsTruncated>";
    // Keys go into the XML unescaped, so callers must not pass one that contains "&" or "<".
    for (const QString &key : keys)
        xml += "<Contents><Key>" + key.toUtf8() + "</Key><Size>1</Size></Contents>";
    // A null token leaves the element out, while an empty but non-null one writes an empty
    // element. The rows "no token" and "empty token" depend on this difference.
    if (!token.isNull())
        xml += "<NextContinuationToken>" + token + "</NextContinuationToken>";
    return FaultServer::Reply::ok(xml + "</ListBucketResult>");
}

FaultServer::Reply denied()
{
    // The client does not retry this reply, so one queued copy of it fails one step of an
    // operation.
    return FaultServer::Reply::status(
        403, "<Error><Code>AccessDenied</Code><Message>Access Denied</Message></Error>");
}

QStringList keysOf(const QList<S3Object> &objects)
{
    // The order of the listing is kept, so comparing the result checks the order as well as the
    // keys.
    QStringList keys;
    for (const S3Object &object : objects)
        keys.append(object.key);
    return keys;
}

// The keys of every multi-object delete sent, one list per request.
QList<QStringList> deletions(const QList<FaultServer::Request> &requests)
{
    QList<QStringList> sent;
    for (const FaultServer::Request &request : requests) {
        // A batch deletion is a POST with "delete" in the query. Deletions of a single key use the
        // DELETE method and are not collected here.
        if (request.method != "POST" || !request.target.contains("?delete"))
            continue;
        QStringList keys;
        // Splitting at "<" turns "<Key>a/1</Key>" into "Key>a/1" and "/Key>". Only the first
        // matches, and mid(4) cuts off "Key>" to leave "a/1". Entities are not decoded.
        for (const QByteArray &piece : request.body.split('<'))
            if (piece.startsWith("Key>"))
                keys.append(QString::fromUtf8(piece.mid(4)));
        sent.append(keys);
    }
    return sent;
}

} // namespace

// The operations made of several requests: listing everything below a prefix, deleting folders,
// renaming objects and folders. Against moto for what they store, against the fault server for
// their failures and roll-backs.
class TstR2ClientOperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void listsEverythingBelowAPrefixPageByPage();
    void listingFailsWhenItsServerMakesNoProgress_data();
    void listingFailsWhenItsServerMakesNoProgress();
    void deletesFoldersWithEverythingBelow();
    void failedListingDeletesNothing();
    void folderDeleteLeavesWhatItsListingStraysInto();
    void keySentAloneKeepsItsPlaceInTheDeletion();
    void renamesObjects();
    void renamesFoldersWithTheirMarker_data();
    void renamesFoldersWithTheirMarker();
    void folderRenameAsksForTheNewMarkerWhateverTheProbeFound();
    void folderRenameKeepsAMarkerOfUnknownLength_data();
    void folderRenameKeepsAMarkerOfUnknownLength();
    void failedFolderRenameRollsBack_data();
    void failedFolderRenameRollsBack();
    void cancelledFolderRenameStopsAndRollsBack();
    void renameEndsAsItsMessageSays_data();
    void renameEndsAsItsMessageSays();

private:
    QStringList motoKeys(const QString &bucket);

    // One fixture serves all tests. Those that store something create their own bucket first,
    // because they compare everything in it.
    MotoFixture m_moto;
};

void TstR2ClientOperations::initTestCase()
{
    qRegisterMetaType<FaultServer::Reply>();
}

QStringList TstR2ClientOperations::motoKeys(const QString &bucket)
{
    // The empty prefix lists the whole bucket. This client talks to moto directly, so rules set on
    // a fault server do not affect what a test sees here.
    return keysOf(m_moto.client()->listEverything(bucket, {}, R2Client::kMaxKeysPerPage));
}

void TstR2ClientOperations::listsEverythingBelowAPrefixPageByPage()
{
    const QString bucket = TestServices::uniqueName(u"everything"_s);
    m_moto.createBucket(bucket);
    // Seven of these keys start with "a/", which makes pages of 2, 2, 2 and 1. The keys "ab" and
    // "b/6" lie outside the prefix.
    m_moto.putObjects(bucket, {u"a/"_s, u"a/1"_s, u"a/2"_s, u"a/b/"_s, u"a/b/3"_s, u"a/b/c/4"_s,
                               u"a/5"_s, u"ab"_s, u"b/6"_s});
    // Two keys to a page: four pages, the folder's own marker left out.
    const auto client = m_moto.client();
    // Only the marker of the listed folder itself is dropped. The marker "a/b/" of a folder
    // further down is an object like the others and stays in the list.
    QCOMPARE(keysOf(client->listEverything(bucket, u"a/"_s, 2)),
             (QStringList{u"a/1"_s, u"a/2"_s, u"a/5"_s, u"a/b/"_s, u"a/b/3"_s, u"a/b/c/4"_s}));
    // A prefix with nothing below it gives an empty list and no error.
    QCOMPARE(keysOf(client->listEverything(bucket, u"none/"_s, 2)), QStringList());
}

void TstR2ClientOperations::listingFailsWhenItsServerMakesNoProgress_data()
{
    QTest::addColumn<QList<FaultServer::Reply>>("pages");
    // Without a usable token the next request would start over; the listing would look complete.
    QTest::newRow("empty token") << QList<FaultServer::Reply>{page({u"a/1"_s}, true, "t2"),
                                                              page({u"a/2"_s}, true, "")};
    QTest::newRow("no token") << QList<FaultServer::Reply>{page({u"a/1"_s}, true, "t2"),
                                                           page({u"a/2"_s}, true)};
    // The same pages would come round for ever.
    QTest::newRow("one token repeated")
        << QList<FaultServer::Reply>{page({u"a/1"_s}, true, "t1"), page({u"a/1"_s}, true, "t1")};
    // The third page repeats a token from two pages back. Comparing each token only with the one
    // just before it (t2, then t1) would not notice the loop, so all tokens seen so far count.
    QTest::newRow("two tokens cycling") << QList<FaultServer::Reply>{
        page({u"a/1"_s}, true, "t1"), page({u"a/2"_s}, true, "t2"), page({u"a/1"_s}, true, "t1")};
    // Not a listing at all, so not an empty folder either.
    QTest::newRow("HTML page") << QList<FaultServer::Reply>{
        FaultServer::Reply::ok("<html><body><p>Welcome</p></body></html>", "text/html")};
    // The root element has the right name but a foreign namespace, and that is refused. The pages
    // built by page() have no namespace at all and are accepted.
    QTest::newRow("another namespace") << QList<FaultServer::Reply>{FaultServer::Reply::ok(
        "<ListBucketResult xmlns=\"urn:other\"><IsTruncated>false</IsTruncated>"
        "</ListBucketResult>")};
}

void TstR2ClientOperations::listingFailsWhenItsServerMakesNoProgress()
{
    QFETCH(QList<FaultServer::Reply>, pages);
    FaultServer server;
    for (const FaultServer::Reply &reply : std::as_const(pages))
        server.enqueue(reply);
    // A request beyond the scripted pages would get AccessDenied, so a client that asked once too
    // often would fail with a different text from the one expected below.
    server.setFallback(denied());
    try {
        faultClient(server)->listEverything(u"bucket"_s, u"a/"_s, 1);
        QFAIL("the listing ended as if complete");
    } catch (const S3Error &e) {
        QCOMPARE(e.text(), u"Could not parse the server response."_s);
    }
    // The listing must stop at the very page that shows the problem, neither earlier nor one
    // request later.
    QCOMPARE(server.requests().size(), pages.size());
}

void TstR2ClientOperations::deletesFoldersWithEverythingBelow()
{
    const QString bucket = TestServices::uniqueName(u"deletes"_s);
    m_moto.createBucket(bucket);
    m_moto.putObjects(bucket, {u"a/x.txt"_s, u"a/b/"_s, u"a/b/y.txt"_s, u"c/z.txt"_s, u"a"_s,
                               u"ab/keep.txt"_s, u"keep.txt"_s, u"file.txt"_s});
    // A folder without a marker of its own (c/) goes too.
    m_moto.client()->deleteItems(bucket,
                                 {{u"a/"_s, true}, {u"file.txt"_s, false}, {u"c/"_s, true}});
    // Neither "a" nor "ab/keep.txt" starts with "a/", so both stay. Matching on the name without
    // its slash would have taken them along.
    QCOMPARE(motoKeys(bucket), (QStringList{u"a"_s, u"ab/keep.txt"_s, u"keep.txt"_s}));
}

void TstR2ClientOperations::failedListingDeletesNothing()
{
    FaultServer server;
    // The first folder lists well and the second is refused. With f first in the request, this
    // shows that all folders are listed before anything is deleted, even a plain file that needs
    // no listing.
    server.enqueue(page({u"a/1"_s}));
    server.enqueue(denied());
    const auto client = faultClient(server);
    QVERIFY_THROWS_EXCEPTION(
        CairnboxError,
        client->deleteItems(u"bucket"_s, {{u"f"_s, false}, {u"a/"_s, true}, {u"b/"_s, true}}));
    for (const FaultServer::Request &request : server.requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

void TstR2ClientOperations::folderDeleteLeavesWhatItsListingStraysInto()
{
    const QString bucket = TestServices::uniqueName(u"stray"_s);
    m_moto.createBucket(bucket);
    m_moto.putObjects(bucket, {u"photos/a.jpg"_s, u"keep/secret.txt"_s});
    // The listing of "photos/" names a key that is not below it, as a server that ignores the
    // prefix would: deleting the folder deletes what is below it and nothing else.
    FaultServer server;
    server.setUpstream(m_moto.url());
    server.setFallback(FaultServer::Reply::forward());
    // The rule looks at each request and answers only the listing of "photos/". For other requests
    // it returns nullopt, which leaves them to the fallback and so to moto.
    server.setRule([=](const FaultServer::Request &request) -> std::optional<FaultServer::Reply> {
        if (request.method == "GET" && request.target.contains("prefix=photos%2F"))
            return FaultServer::Reply::ok(
                "<ListBucketResult><IsTruncated>false</IsTruncated>"
                "<Contents><Key>photos/a.jpg</Key><Size>1</Size></Contents>"
                "<Contents><Key>keep/secret.txt</Key><Size>1</Size></Contents>"
                "</ListBucketResult>");
        return std::nullopt;
    });
    faultClient(server)->deleteItems(bucket, {{u"photos/"_s, true}});
    // The photo is gone, so the deletion did go through to moto, and the stray key was filtered
    // out of it.
    QCOMPARE(motoKeys(bucket), QStringList{u"keep/secret.txt"_s});
}

void TstR2ClientOperations::keySentAloneKeepsItsPlaceInTheDeletion()
{
    // "a/\u0001x" cannot travel in a batch's XML: it is deleted alone, and still before its
    // folder's marker, so its failure leaves the folder and everything after it.
    FaultServer server;
    // The listing declares URL encoding, so "a/%01x" is decoded to a key with the character
    // U+0001. XML 1.0 has no way to write that character, not even as a character reference.
    server.enqueue(FaultServer::Reply::ok(
        "<ListBucketResult><EncodingType>url</EncodingType><IsTruncated>false</IsTruncated>"
        "<Contents><Key>a/%01x</Key><Size>1</Size></Contents>"
        "<Contents><Key>a/y</Key><Size>1</Size></Contents></ListBucketResult>"));
    server.setRule([](const FaultServer::Request &request) -> std::optional<FaultServer::Reply> {
        if (request.method == "DELETE")
            return denied();
        if (request.method == "POST")
            return FaultServer::Reply::ok(kDeleted);
        return std::nullopt;
    });
    QVERIFY_THROWS_EXCEPTION(
        S3Error, faultClient(server)->deleteItems(
                     u"bucket"_s, {{u"f.txt"_s, false}, {u"a/"_s, true}, {u"z.txt"_s, false}}));
    QList<QByteArray> sent;
    // The listing and the batch deletion both address the bucket and differ in method and query.
    // The query is cut off to keep the comparison readable.
    for (const FaultServer::Request &request : server.requests())
        sent.append(request.method + ' ' + request.target.split('?').first());
    // The batch gathered so far, f.txt alone, has to be sent before the single DELETE, or the
    // order would be lost. After the refusal nothing more goes out: a/y, the marker a/ and z.txt
    // are not in any request.
    QCOMPARE(sent, (QList<QByteArray>{"GET /bucket", "POST /bucket", "DELETE /bucket/a/%01x"}));
    QCOMPARE(deletions(server.requests()), (QList<QStringList>{{u"f.txt"_s}}));
}

void TstR2ClientOperations::renamesObjects()
{
    const QString bucket = TestServices::uniqueName(u"rename"_s);
    m_moto.createBucket(bucket);
    m_moto.putObject(bucket, u"docs/a.txt"_s, "file a");
    m_moto.putObject(bucket, u"docs/taken.txt"_s, "taken");
    const auto client = m_moto.client();

    // The last argument is the size of the source object: "file a" is 6 bytes long.
    client->renameObject(bucket, u"docs/a.txt"_s, u"docs/b.txt"_s, 6);
    QCOMPARE(motoKeys(bucket), (QStringList{u"docs/b.txt"_s, u"docs/taken.txt"_s}));
    QCOMPARE(m_moto.getObject(bucket, u"docs/b.txt"_s), QByteArray("file a"));

    // A taken name changes nothing.
    try {
        client->renameObject(bucket, u"docs/b.txt"_s, u"docs/taken.txt"_s, 6);
        QFAIL("a rename over a taken name went ahead");
    } catch (const RenameError &error) {
        QCOMPARE(error.text(),
                 u"An item named “taken.txt” already exists here. Choose a different name."_s);
    }
    // Both the object under the taken name and the source must be as they were before the refused
    // rename.
    QCOMPARE(m_moto.getObject(bucket, u"docs/taken.txt"_s), QByteArray("taken"));
    QCOMPARE(motoKeys(bucket), (QStringList{u"docs/b.txt"_s, u"docs/taken.txt"_s}));
}

void TstR2ClientOperations::renamesFoldersWithTheirMarker_data()
{
    QTest::addColumn<QStringList>("below");
    QTest::addColumn<std::optional<QByteArray>>("marker");
    QTest::addColumn<std::optional<QByteArray>>("newMarker");
    // The names cover a plain file, a file in a subfolder, a subfolder's marker, and a name that
    // starts with a combining accent. That accent joins the slash before it when displayed, yet
    // the key must still count as being below "d/".
    const QStringList some = {u"a.jpg"_s, u"2024/b.jpg"_s, u"old/"_s, u"\u0301x"_s};
    // A marker that holds bytes keeps them, and no empty marker is written over it.
    QTest::newRow("marker with bytes")
        << some << std::optional<QByteArray>("notes") << std::optional<QByteArray>("notes");
    QTest::newRow("empty marker") << some << std::optional<QByteArray>("")
                                  << std::optional<QByteArray>("");
    // In both marker columns nullopt means that no marker exists and "" that one exists with no
    // bytes. A folder without a marker must not gain one through the rename.
    QTest::newRow("no marker") << some << std::optional<QByteArray>()
                               << std::optional<QByteArray>();
    QTest::newRow("nothing but a marker with bytes")
        << QStringList() << std::optional<QByteArray>("notes")
        << std::optional<QByteArray>("notes");
    QTest::newRow("nothing but an empty marker")
        << QStringList() << std::optional<QByteArray>("") << std::optional<QByteArray>("");
}

void TstR2ClientOperations::renamesFoldersWithTheirMarker()
{
    QFETCH(QStringList, below);
    QFETCH(std::optional<QByteArray>, marker);
    QFETCH(std::optional<QByteArray>, newMarker);
    const QString bucket = TestServices::uniqueName(u"folder"_s);
    m_moto.createBucket(bucket);
    for (const QString &name : std::as_const(below))
        m_moto.putObject(bucket, u"d/"_s + name, name.toUtf8());
    if (marker)
        m_moto.putObject(bucket, u"d/"_s, *marker);
    // This key starts with "d" but not with "d/", so the rename must leave it alone.
    m_moto.putObject(bucket, u"dx"_s, "neighbour");

    m_moto.client()->renameFolder(bucket, u"d/"_s, u"e/"_s);
    QStringList expected{u"dx"_s};
    if (newMarker)
        expected.append(u"e/"_s);
    for (const QString &name : std::as_const(below))
        expected.append(u"e/"_s + name);
    // The expected keys are put together out of order, while the listing comes in key order. For
    // these names QStringList's sort gives the same order as the server.
    expected.sort();
    QCOMPARE(motoKeys(bucket), expected);
    if (newMarker)
        QCOMPARE(m_moto.getObject(bucket, u"e/"_s), *newMarker);
    for (const QString &name : std::as_const(below))
        QCOMPARE(m_moto.getObject(bucket, u"e/"_s + name), name.toUtf8());
}

void TstR2ClientOperations::folderRenameAsksForTheNewMarkerWhateverTheProbeFound()
{
    FaultServer server;
    // The listing below the new name already finds an object, which is enough to refuse the
    // rename. The marker is still asked for with a HEAD, and its 404 must not override what the
    // listing found.
    server.enqueue(page({u"pics/a"_s}));
    server.enqueue(FaultServer::Reply::status(404));
    try {
        faultClient(server)->renameFolder(u"bucket"_s, u"photos/"_s, u"pics/"_s);
        QFAIL("the rename succeeded");
    } catch (const RenameError &error) {
        QCOMPARE(error.text(),
                 u"An item named “pics” already exists here. Choose a different name."_s);
    }
    const QList<FaultServer::Request> requests = server.requests();
    // Two requests in all: the rename is refused before the old folder is listed or anything is
    // copied.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].method, QByteArray("HEAD"));
    QVERIFY(requests[1].target.endsWith("/bucket/pics/"));
}

void TstR2ClientOperations::folderRenameKeepsAMarkerOfUnknownLength_data()
{
    QTest::addColumn<FaultServer::Reply>("head");
    FaultServer::Reply outOfRange = FaultServer::Reply::status(200);
    // The number does not fit in a qint64, so the head has a length header but no usable length.
    outOfRange.headers.append(
        qMakePair(QByteArray("Content-Length"), QByteArray("99999999999999999999")));
    QTest::newRow("length out of range") << outOfRange;
    FaultServer::Reply none = FaultServer::Reply::status(200);
    // A reply that ends when the connection closes needs no Content-Length, so the client is given
    // none.
    none.endsAtClose = true;
    QTest::newRow("no length") << none;
}

void TstR2ClientOperations::folderRenameKeepsAMarkerOfUnknownLength()
{
    QFETCH(FaultServer::Reply, head);
    const QString bucket = TestServices::uniqueName(u"marker"_s);
    m_moto.createBucket(bucket);
    m_moto.putObject(bucket, u"album/"_s, "notes");
    m_moto.putObject(bucket, u"album/1.jpg"_s, "one");

    // The marker's head says nothing usable of its size: an empty marker in its place would
    // lose its bytes.
    FaultServer server;
    server.setUpstream(m_moto.url());
    server.setFallback(FaultServer::Reply::forward());
    const QByteArray markerPath = "/" + bucket.toUtf8() + "/album/";
    server.setRule([=](const FaultServer::Request &request) -> std::optional<FaultServer::Reply> {
        // Only the head of the old marker is faked. Listings, copies and the probes of the new
        // name reach moto and are answered truthfully.
        if (request.method == "HEAD" && request.target == markerPath)
            return head;
        return std::nullopt;
    });
    // The type of the exception is left open. What counts is that the rename fails and that, as
    // checked below, the bucket holds the old keys only, with the marker's bytes intact.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             faultClient(server)->renameFolder(bucket, u"album/"_s, u"pics/"_s));
    QCOMPARE(motoKeys(bucket), (QStringList{u"album/"_s, u"album/1.jpg"_s}));
    QCOMPARE(m_moto.getObject(bucket, u"album/"_s), QByteArray("notes"));
}

void TstR2ClientOperations::failedFolderRenameRollsBack_data()
{
    // The column copying holds the replies from the first copy onwards, and lastDeletion the keys
    // of the one batch deletion that the rename is expected to send.
    QTest::addColumn<QList<FaultServer::Reply>>("copying");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lastDeletion");

    const FaultServer::Reply copied = FaultServer::Reply::ok(kCopied);
    const FaultServer::Reply deleted = FaultServer::Reply::ok(kDeleted);
    // The server made the second copy, then its reply said it had failed.
    const FaultServer::Reply madeButBroken = FaultServer::Reply::ok(
        "<Error><Code>InternalError</Code><Message>We encountered an internal error.</Message>"
        "</Error>");
    const QStringList triedTwo = {u"pics/a"_s, u"pics/b"_s};
    // The copy of a succeeds and that of b is refused. The roll-back names b as well, because a
    // failed reply does not prove that no copy was made.
    QTest::newRow("second copy refused")
        << QList<FaultServer::Reply>{copied, denied(), deleted}
        << u"Rename failed and nothing was changed: AccessDenied: Access Denied"_s << triedTwo;
    // InternalError is worth repeating: four attempts, then the rename is rolled back.
    QTest::newRow("second copy made, its reply broken")
        << QList<FaultServer::Reply>{copied,        madeButBroken, madeButBroken,
                                     madeButBroken, madeButBroken, deleted}
        << u"Rename failed and nothing was changed: InternalError: We encountered an internal "
           u"error."_s
        << triedTwo;
    // The marker is copied after the three objects, so the fourth copy reply is the one for it.
    // The roll-back then covers four keys, with the marker last again.
    QTest::newRow("marker copy fails")
        << QList<FaultServer::Reply>{copied, copied, copied, denied(), deleted}
        << u"Rename failed and nothing was changed: AccessDenied: Access Denied"_s
        << QStringList{u"pics/a"_s, u"pics/b"_s, u"pics/c"_s, u"pics/"_s};
    // The third reply refuses the roll-back itself. The message can then no longer promise that
    // nothing was changed and says that copies may remain.
    QTest::newRow("removing the copies fails too")
        << QList<FaultServer::Reply>{copied, denied(), denied()}
        << u"Rename failed: AccessDenied: Access Denied Some copies under the new name may remain; "
           u"the originals are untouched."_s
        << triedTwo;
    // All four copies are done before the removal of the originals is refused. From that point the
    // copies are kept, since some originals may already be gone: the only deletion sent names the
    // photos/ keys.
    QTest::newRow("removing the originals fails")
        << QList<FaultServer::Reply>{copied, copied, copied, copied, denied()}
        << u"Everything was copied to “pics”, but some originals could not be removed: "
           u"AccessDenied: Access Denied Delete them by hand once you've checked the new copy."_s
        << QStringList{u"photos/a"_s, u"photos/b"_s, u"photos/c"_s, u"photos/"_s};
}

void TstR2ClientOperations::failedFolderRenameRollsBack()
{
    QFETCH(QList<FaultServer::Reply>, copying);
    QFETCH(QString, message);
    QFETCH(QStringList, lastDeletion);
    FaultServer server;
    server.enqueue(page({}));                        // the new name is free
    server.enqueue(FaultServer::Reply::status(404)); // and has no marker
    server.enqueue(page({u"photos/a"_s, u"photos/b"_s, u"photos/c"_s}));
    FaultServer::Reply marker = FaultServer::Reply::ok("notes", "text/plain");
    server.enqueue(marker); // the old marker holds bytes
    // The four replies above bring the rename up to its first copy. They answer, in this order,
    // the listing and the marker's head for the new name, then the same two for the old one. The
    // marker's head reports 5 bytes, so the marker is copied like an object and uses up one more
    // copy reply.
    for (const FaultServer::Reply &reply : std::as_const(copying))
        server.enqueue(reply);
    try {
        faultClient(server)->renameFolder(u"bucket"_s, u"photos/"_s, u"pics/"_s);
        QFAIL("the rename succeeded");
    } catch (const RenameError &error) {
        QCOMPARE(error.text(), message);
    }
    const QList<QStringList> deleted = deletions(server.requests());
    // A failed rename sends one batch deletion, either of the copies or of the originals, and does
    // not repeat one that was refused.
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.last(), lastDeletion);
}

void TstR2ClientOperations::cancelledFolderRenameStopsAndRollsBack()
{
    FaultServer server;
    server.enqueue(page({}));
    server.enqueue(FaultServer::Reply::status(404));
    server.enqueue(page({u"photos/a"_s, u"photos/b"_s, u"photos/c"_s}));
    // The old folder has no marker here, so the copies start at the fifth request: a is the fifth
    // and b, which stalls, the sixth.
    server.enqueue(FaultServer::Reply::status(404));
    server.enqueue(FaultServer::Reply::ok(kCopied));
    server.enqueue(FaultServer::Reply::stall());
    // The roll-back runs after the stop was requested, so it must not obey the stop token itself.
    // Otherwise this reply would never be used and the copies would stay.
    server.enqueue(FaultServer::Reply::ok(kDeleted));
    const auto client = faultClient(server);
    std::stop_source stop;
    // Stops once the second copy is under way.
    std::thread canceller([&] {
        // Six requests mean that the server has received the second copy. Its reply stalls, so the
        // client is still waiting for it when the stop arrives.
        while (server.requests().size() < 6)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop.request_stop();
    });
    QVERIFY_THROWS_EXCEPTION(CancelledError, client->renameFolder(u"bucket"_s, u"photos/"_s,
                                                                  u"pics/"_s, stop.get_token()));
    canceller.join();
    // No third copy; the two keys it wrote or was writing are deleted again.
    const QList<FaultServer::Request> requests = server.requests();
    // Four requests of preparation, two copies and one deletion. The key pics/b is in the deletion
    // although its copy was never answered, since the server may have stored it.
    QCOMPARE(requests.size(), 7);
    QCOMPARE(deletions(requests), (QList<QStringList>{{u"pics/a"_s, u"pics/b"_s}}));
}

void TstR2ClientOperations::renameEndsAsItsMessageSays_data()
{
    QTest::addColumn<bool>("folder");
    // In both reply columns nullopt means that the request is forwarded to moto as usual, while an
    // empty array is a real reply: a 200 with no body.
    QTest::addColumn<std::optional<QByteArray>>("copyReply");   // of the third copy
    QTest::addColumn<std::optional<QByteArray>>("deleteReply"); // of the originals' removal
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copiesStay");

    // S3 may send white space to keep the connection open during a long copy and append the result
    // later. An XML declaration is only valid at the very start of a document, so the blanks have
    // to be skipped before parsing.
    const QByteArray blanks = "\n \n   <?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // All of these arrive with status 200, so the status alone must not count as success. The cut
    // document even starts with the right root element, which shows that the reply has to be read
    // to its end.
    const QList<std::pair<const char *, QByteArray>> copyReplies = {
        {"blanks, then an Error",
         blanks + "<Error><Code>InternalError</Code><Message>We encountered an internal error. "
                  "Please try again.</Message></Error>"},
        {"empty 200", QByteArray()},
        {"HTML 200", "<html><body><h1>OK</h1></body></html>"},
        {"cut document", blanks + "<CopyObjectResult><ETag>&quot;c"}};
    for (const bool folder : {false, true}) {
        for (const auto &[name, reply] : copyReplies) {
            // An error document is quoted with its code and message. The other three replies have
            // no error to quote and are reported as unreadable.
            const QString underlying =
                reply.contains("InternalError")
                    ? u"InternalError: We encountered an internal error. Please try again."_s
                    : u"Could not parse the server response."_s;
            QTest::addRow("%s, copy: %s", folder ? "folder" : "file", name)
                << folder << std::optional<QByteArray>(reply) << std::optional<QByteArray>()
                << u"Rename failed and nothing was changed: "_s + underlying << false;
        }
    }
    // A batch deletion can answer 200 and still list keys that it could not remove. Such an entry
    // has to be found and reported, with its key and message, as a failed removal.
    QTest::newRow("folder, removal: blanks, then failures")
        << true << std::optional<QByteArray>()
        << std::optional<QByteArray>(
               blanks + "<DeleteResult><Error><Key>album/3.jpg</Key><Code>AccessDenied</Code>"
                        "<Message>Access Denied</Message></Error></DeleteResult>")
        << u"Everything was copied to “pics”, but some originals could not be removed: 1 object "
           u"could not be deleted: “album/3.jpg”: Access Denied Delete them by hand once you've "
           u"checked the new copy."_s
        << true;
}

void TstR2ClientOperations::renameEndsAsItsMessageSays()
{
    QFETCH(bool, folder);
    QFETCH(std::optional<QByteArray>, copyReply);
    QFETCH(std::optional<QByteArray>, deleteReply);
    QFETCH(QString, message);
    QFETCH(bool, copiesStay);
    const QString bucket = TestServices::uniqueName(u"ends"_s);
    m_moto.createBucket(bucket);
    QStringList originals;
    if (folder) {
        // Ten keys in all: the marker, one object in a subfolder and 1.jpg to 8.jpg. Several
        // copies therefore come before the broken one and several after it.
        originals = {u"album/"_s, u"album/sub/9.jpg"_s};
        for (int i = 1; i <= 8; ++i)
            originals.append(u"album/%1.jpg"_s.arg(i));
    } else {
        originals = {u"docs/a.txt"_s};
    }
    for (const QString &key : std::as_const(originals))
        m_moto.putObject(bucket, key, key.toUtf8());
    m_moto.putObject(bucket, u"other.txt"_s, "stays");

    // Moto stores; the fault server stands between, answering one request as a broken server.
    FaultServer server;
    server.setUpstream(m_moto.url());
    server.setFallback(FaultServer::Reply::forward());
    // Requests are matched by their target and not by their position in a queue. A file rename
    // makes a single copy, so there the broken one is docs/b.txt.
    const QByteArray thirdCopy = "/" + bucket.toUtf8() + (folder ? "/pics/3.jpg" : "/docs/b.txt");
    server.setRule([=](const FaultServer::Request &request) -> std::optional<FaultServer::Reply> {
        // The copy-source header tells a copy from a plain upload to the same path. A rule is not
        // used up like a queued reply, so each retry of this copy gets the same broken answer and
        // moto never receives it.
        if (copyReply && request.method == "PUT" && request.target == thirdCopy &&
            request.headers.contains("x-amz-copy-source"))
            return FaultServer::Reply::ok(*copyReply);
        // The roll-back is a batch deletion too, but its keys start with "pics/". Looking for
        // album/1.jpg in the body picks out the removal of the originals only.
        if (deleteReply && request.target.contains("?delete=") &&
            request.body.contains("<Key>album/1.jpg</Key>"))
            return FaultServer::Reply::ok(*deleteReply);
        return std::nullopt;
    });
    // Only the rename goes through the fault server. Setup and the checks at the end use moto
    // directly.
    const auto client = faultClient(server);
    try {
        if (folder)
            client->renameFolder(bucket, u"album/"_s, u"pics/"_s);
        else
            client->renameObject(bucket, u"docs/a.txt"_s, u"docs/b.txt"_s, 10);
        QFAIL("the rename reported success");
    } catch (const RenameError &error) {
        QCOMPARE(error.text(), message);
    }

    // Every object is still under a name, and under the names the message gives.
    QStringList expected = originals;
    // The unrelated object must survive every outcome.
    expected.append(u"other.txt"_s);
    if (copiesStay) {
        // mid(6) removes "album/", so "album/sub/9.jpg" is expected as "pics/sub/9.jpg" and the
        // marker as "pics/". Only the folder row sets copiesStay, so the fixed length fits.
        for (const QString &key : std::as_const(originals))
            expected.append(u"pics/"_s + key.mid(6));
    }
    expected.sort();
    // The listing must match exactly. A copy left behind after a message that nothing was changed
    // fails here, and so does a missing original.
    QCOMPARE(motoKeys(bucket), expected);
    // The originals must keep their bytes as well as their names, in the rows where the copies
    // stay too, because the faked deletion never reached moto.
    for (const QString &key : std::as_const(originals))
        QCOMPARE(m_moto.getObject(bucket, key), key.toUtf8());
}

QTEST_GUILESS_MAIN(TstR2ClientOperations)
#include "tst_r2clientoperations.moc"
