/*
 * Runs uploads and downloads through a browser model and its transfer queue, then compares the
 * queued transfers, the failure texts, the error message and the remaining files or objects with
 * exact expectations. Tests that need stored objects fill a bucket through m_moto and open it with
 * openBucket(); tests that script the server enqueue replies in the order the requests will
 * arrive. Either way the harness sits in m_rig, which cleanup() drops, so each test builds its own
 * first. Two upload tests change the disk between upload() and finishTransfers(), since the folder
 * walk and the reading of files are separate steps.
 */
#include "core/s3/r2client.h"
#include "core/s3/s3object.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/fileaccesschecks.h"
#include "support/motofixture.h"
#include "support/testfiles.h"
#include "support/testservices.h"
#include "ui/model/browsermodel.h"
#include "ui/support/browserharness.h"
#include "ui/support/s3replies.h"
#include "ui/support/uitesthome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every file and link below the folder, as paths relative to it, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList found;
    // Hidden is needed for names that start with a dot, such as the expected "d/..y", and System
    // for FIFOs and broken links. Without the FollowSymlinks flag the walk does not descend into
    // linked folders.
    QDirIterator walk(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        found.append(QDir(folder).relativeFilePath(walk.next()));
    // Directory order is not fixed, so the result is sorted to compare with lists written in
    // sorted order.
    found.sort();
    return found;
}

// A local folder planted with what a folder transfer must not follow or silently drop:
//   outside/secret.txt, outside/b.png       a folder the transfers must never reach
//   chosen/Linked -> outside                a folder link at the top of the chosen folder
//   chosen/Photos/a.jpg, Photos/sub/b.png   plain files
//   chosen/Photos/link.jpg -> a.jpg         a file link
//   chosen/Photos/linked -> outside         a folder link further down
//   chosen/Photos/locked/hidden.txt         a folder no one may read (mode 000)
//   chosen/Photos/caf\xe9.txt               a name that is not UTF-8
//   chosen/Photos/pipe                      a FIFO
class PlantedFolder
{
public:
    PlantedFolder()
    {
        TestFiles::write(outside(u"secret.txt"_s), "secret");
        TestFiles::write(outside(u"b.png"_s), "outside png");
        TestFiles::write(chosen(u"Photos/a.jpg"_s), "jpeg");
        TestFiles::write(chosen(u"Photos/sub/b.png"_s), "png");
        TestFiles::write(chosen(u"Photos/locked/hidden.txt"_s), "hidden");
        // The target is stored as the bare text "a.jpg" and resolves beside the link, to
        // Photos/a.jpg.
        QVERIFY(QFile::link(u"a.jpg"_s, chosen(u"Photos/link.jpg"_s)));
        // An empty path makes outside() return the folder itself, so both folder links lead to the
        // place that holds secret.txt and b.png.
        QVERIFY(QFile::link(outside(QString()), chosen(u"Photos/linked"_s)));
        QVERIFY(QFile::link(outside(QString()), chosen(u"Linked"_s)));
        // A lone byte 0xE9 is not valid UTF-8 and a QString cannot carry it, so the file is made
        // with the plain system call. O_EXCL makes the call fail if the name is already there.
        const int fd = ::open(m_latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // Opening a FIFO for reading normally blocks until a writer appears, so a transfer that
        // treated it as a plain file could hang.
        QCOMPARE(::mkfifo(QFile::encodeName(chosen(u"Photos/pipe"_s)).constData(), 0600), 0);
        // This has to come after hidden.txt is written: with mode 0 the folder can no longer be
        // entered, except by a privileged user.
        QCOMPARE(::chmod(QFile::encodeName(chosen(u"Photos/locked"_s)).constData(), 0), 0);
    }
    // The body runs before m_dir is destroyed and removes the tree, so the folder is opened up
    // again just in time. Both calls use the original paths under chosen/Photos, so a test that
    // renames that folder must put it back before this object goes.
    ~PlantedFolder()
    {
        // Qt can neither name nor remove what it cannot decode.
        ::unlink(m_latin1Name.constData());
        ::chmod(QFile::encodeName(chosen(u"Photos/locked"_s)).constData(), 0700);
    }

    QString chosen(const QString &path) const { return m_dir.filePath(u"chosen/"_s + path); }
    QString outside(const QString &path) const { return m_dir.filePath(u"outside/"_s + path); }

private:
    QTemporaryDir m_dir;
    // Initialised through chosen(), which uses m_dir, so it must stay declared after m_dir. Only
    // the folder part goes through encodeName; the last piece is appended as raw bytes.
    const QByteArray m_latin1Name = QFile::encodeName(chosen(u"Photos/"_s)) + "caf\xe9.txt";
};

} // namespace

// Folder uploads and downloads through the browser model and the transfer queue, against moto,
// with local folders that hold links, unreadable folders, odd names and keys that name folders.
class TstBrowserTransfers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void folderDownloadSkipsKeysNamingAFolder_data();
    void folderDownloadSkipsKeysNamingAFolder();
    void folderDownloadQueuesEachPageAsItComes_data();
    void folderDownloadQueuesEachPageAsItComes();
    void downloadCutShortPlacesNothing();
    void folderDownloadNeverFollowsLinks();
    void folderUploadSaysWhatItCannotReadOrName();
    void uploadedFilesAreReadWithoutFollowingLinks();
    void uploadRefusesAGivenPathSwappedAfterTheWalk();

private:
    // A harness on moto with the browser open at the bucket.
    void openBucket(const QString &bucket);

    std::unique_ptr<UiTestHome> m_home;
    std::unique_ptr<MotoFixture> m_moto;
    // Empty between tests. Declared last, so that a harness still alive at the end is destroyed
    // before the server and the home it was built on.
    std::unique_ptr<BrowserHarness> m_rig;
};

void TstBrowserTransfers::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
    m_moto = std::make_unique<MotoFixture>();
}

void TstBrowserTransfers::init()
{
    m_home->clear();
}

void TstBrowserTransfers::cleanup()
{
    m_rig.reset();
}

void TstBrowserTransfers::openBucket(const QString &bucket)
{
    // Opening lists the bucket, so callers create it and put their objects there first.
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::Moto, u"Transfers"_s);
    m_rig->open(bucket);
}

void TstBrowserTransfers::folderDownloadSkipsKeysNamingAFolder_data()
{
    // Each key lies beside "d/x.txt" in the downloaded folder "d/"; a null path: not saved.
    QTest::addColumn<QString>("key");
    // The path below the local folder where the object should land. Null, not merely empty, is
    // what the test checks for.
    QTest::addColumn<QString>("saved");
    // Joined to the local folder, "d/.." would resolve to that folder itself, which cannot be
    // written as a file.
    QTest::newRow("the folder's parent") << u"d/.."_s << QString();
    QTest::newRow("the folder itself") << u"d/."_s << QString();
    QTest::newRow("a subfolder's parent") << u"d/sub/.."_s << QString();
    QTest::newRow("a dot inside") << u"d/./y.txt"_s << QString();
    // Resolved step by step, "d/.." is the download folder and the next ".." its parent, so y.txt
    // would land beside the chosen folder.
    QTest::newRow("climbing out") << u"d/../../y.txt"_s << QString();
    // An empty piece is dropped rather than refused, so the two slashes become one.
    QTest::newRow("empty pieces") << u"d//y.txt"_s << u"d/y.txt"_s;
    // Just a piece that is exactly "." or ".." names a folder; "..y" is an ordinary file name and
    // is kept.
    QTest::newRow("a name with dots") << u"d/..y"_s << u"d/..y"_s;
}

void TstBrowserTransfers::folderDownloadSkipsKeysNamingAFolder()
{
    QFETCH(QString, key);
    QFETCH(QString, saved);
    const QString bucket = TestServices::uniqueName(u"keys"_s);
    m_moto->createBucket(bucket);
    m_moto->putObject(bucket, u"d/x.txt"_s, "x");
    m_moto->putObject(bucket, key, "hostile");
    openBucket(bucket);

    QTemporaryDir local;
    m_rig->browser()->download({BrowserItem::folder(u"d/"_s)}, local.path());
    // The listing answers later, so the count is awaited: x.txt alone gives 1, and a usable second
    // key gives 2.
    QTRY_COMPARE(m_rig->transfers()->transfers().size(), saved.isNull() ? 1 : 2);
    // A skipped key never becomes a transfer, so it causes no failure here and is reported through
    // errorMessage() instead.
    QCOMPARE(m_rig->finishTransfers(), QStringList());
    // What is left out is said, never passed over in silence.
    const std::optional<QString> told =
        saved.isNull() ? std::optional(u"One item was not downloaded because its name can’t be "
                                       u"used as a file name: “"_s +
                                       key + u"”."_s)
                       : std::nullopt;
    QCOMPARE(m_rig->browser()->errorMessage(), told);
    QStringList expected{u"d/x.txt"_s};
    if (!saved.isNull())
        expected.append(saved);
    // "d/..y" sorts before "d/x.txt" although it was appended after it.
    expected.sort();
    QCOMPARE(filesBelow(local.path()), expected);
    QCOMPARE(TestFiles::read(local.filePath(u"d/x.txt"_s)), QByteArray("x"));
    if (!saved.isNull())
        QCOMPARE(TestFiles::read(local.filePath(saved)), QByteArray("hostile"));
}

void TstBrowserTransfers::folderDownloadQueuesEachPageAsItComes_data()
{
    QTest::addColumn<FaultServer::Reply>("lastPage");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<std::optional<QString>>("told");
    // Builds a last page: the false says that nothing follows, so no further request is due.
    const auto page = [](const QStringList &keys) {
        QList<S3Object> objects;
        for (const QString &key : keys)
            objects.append({key, 1, std::nullopt, u"e"_s});
        return FaultServer::Reply::ok(S3Replies::objectPage(objects, {}, false));
    };
    // Four refused names: "d/.." from the first page and three from this one. They are told in
    // order of arrival, not sorted, or "d/../x" would come second; three are spelled out and the
    // rest counted.
    QTest::newRow("the listing ends")
        << page({u"d/./c.txt"_s, u"d/sub/.."_s, u"d/c.txt"_s, u"d/../x"_s})
        << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}
        << std::optional(u"4 items were not downloaded because their names can’t be used as file "
                         u"names: “d/..”, “d/./c.txt”, “d/sub/..” and 1 more."_s);
    // The files of the first page stay queued, and the message joins the server's error with the
    // name refused earlier, error first.
    QTest::newRow("a later page fails")
        << FaultServer::Reply::status(403, S3Replies::error(u"AccessDenied"_s, u"Access Denied"_s))
        << QStringList{u"a.txt"_s, u"b.txt"_s}
        << std::optional(u"AccessDenied: Access Denied One item was not downloaded because its "
                         u"name can’t be used as a file name: “d/..”."_s);
    // A server handing the same token round again ends the download's listing, keeping what
    // that page named.
    QTest::newRow("a later page repeats its token")
        << FaultServer::Reply::ok(S3Replies::objectPage({{u"d/c.txt"_s, 1, std::nullopt, u"e"_s}},
                                                        {}, true, u"page-2"_s))
        << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}
        << std::optional(u"Could not parse the server response. One item was not downloaded "
                         u"because its name can’t be used as a file name: “d/..”."_s);
    // The first files are queued before the last page is listed.
    QTest::newRow("a later page still coming")
        << FaultServer::Reply::stall() << QStringList{u"a.txt"_s, u"b.txt"_s}
        << std::optional<QString>();
}

void TstBrowserTransfers::folderDownloadQueuesEachPageAsItComes()
{
    QFETCH(FaultServer::Reply, lastPage);
    QFETCH(QStringList, queued);
    QFETCH(std::optional<QString>, told);
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    // Used up by open(), which lists the bucket, so it must be enqueued before that call.
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::listingPage({}, {u"d/"_s}, false)));
    m_rig->open(u"media"_s);
    // The queue holds them, so only the listing reaches the server.
    m_rig->transfers()->setMaxConcurrent(0);
    QList<S3Object> first;
    for (const QString &key : {u"d/a.txt"_s, u"d/.."_s, u"d/b.txt"_s})
        first.append({key, 1, std::nullopt, u"e"_s});
    // Marked as truncated with the token "page-2", which makes the client send one more request;
    // lastPage answers that one.
    m_rig->server().enqueue(
        FaultServer::Reply::ok(S3Replies::objectPage(first, {}, true, u"page-2"_s)));
    m_rig->server().enqueue(lastPage);

    QTemporaryDir local;
    m_rig->browser()->download({BrowserItem::folder(u"d/"_s)}, local.path());
    // One request for the opened bucket and two for the pages of "d/". Running transfers would add
    // their own requests and upset this count.
    QTRY_COMPARE(m_rig->server().requests().size(), 3);
    QVERIFY(m_rig->server().requests().last().target.contains("continuation-token=page-2"));
    const auto names = [this] {
        QStringList found;
        for (const auto &transfer : m_rig->transfers()->transfers())
            found.append(transfer->name());
        return found;
    };
    // Compared unsorted, so the queue must also keep the order of the listing. The wait is needed
    // because the request is recorded before its reply has been handled.
    QTRY_COMPARE(names(), queued);
    QTRY_COMPARE(m_rig->browser()->errorMessage(), told);
}

void TstBrowserTransfers::downloadCutShortPlacesNothing()
{
    m_rig = std::make_unique<BrowserHarness>(BrowserHarness::Target::FaultServer);
    m_rig->server().enqueue(FaultServer::Reply::ok(S3Replies::listingPage({}, {}, false)));
    m_rig->open(u"media"_s);
    // Without a length the reply's end is the connection's: the listed size tells it was cut.
    m_rig->server().setFallback(FaultServer::Reply::endingAtClose(TestFiles::pattern(1024 * 1024)));
    QTemporaryDir local;
    // The item is made by hand with a size of 8 * 1024 * 1024 = 8388608 bytes, the figure the
    // failure text gives as expected.
    m_rig->browser()->download({BrowserItem::file({u"in/big.bin"_s, 8 * 1024 * 1024, {}, {}})},
                               local.path());
    QCOMPARE(m_rig->finishTransfers(),
             QStringList{u"big.bin: The file “big.bin” wasn’t downloaded whole: 1048576 bytes "
                         u"arrived where 8388608 were expected."_s});
    // Neither a short big.bin nor a partial file under another name may remain; filesBelow() would
    // list hidden ones too.
    QCOMPARE(filesBelow(local.path()), QStringList());
}

void TstBrowserTransfers::folderDownloadNeverFollowsLinks()
{
    const QString bucket = TestServices::uniqueName(u"links"_s);
    m_moto->createBucket(bucket);
    m_moto->putObject(bucket, u"Linked/x.txt"_s, "x");
    m_moto->putObject(bucket, u"Photos/linked/deeper/y.txt"_s, "y");
    m_moto->putObject(bucket, u"Photos/a.jpg"_s, "new jpeg");
    openBucket(bucket);
    const PlantedFolder local;

    m_rig->browser()->download(
        {BrowserItem::folder(u"Linked/"_s), BrowserItem::folder(u"Photos/"_s)},
        local.chosen(QString()));
    // All three are queued, those behind links included: the refusal comes when a transfer runs,
    // as its own failure.
    QTRY_COMPARE(m_rig->transfers()->transfers().size(), 3);
    QStringList failures = m_rig->finishTransfers();
    // Sorted because the order in which transfers fail is not part of what is tested.
    failures.sort();
    QCOMPARE(failures,
             (QStringList{
                 u"x.txt: The folder “Linked” couldn’t be used because it is a symbolic link."_s,
                 u"y.txt: The folder “Photos/linked” couldn’t be used because it is a symbolic "
                 u"link."_s}));
    QCOMPARE(filesBelow(local.outside(QString())), (QStringList{u"b.png"_s, u"secret.txt"_s}));
    // Beside the links the download goes on, and never overwrites.
    QCOMPARE(TestFiles::read(local.chosen(u"Photos/a.jpg"_s)), QByteArray("jpeg"));
    // Photos/a.jpg was planted with other content, so the new object gets a numbered name beside
    // it.
    QCOMPARE(TestFiles::read(local.chosen(u"Photos/a 2.jpg"_s)), QByteArray("new jpeg"));
}

void TstBrowserTransfers::folderUploadSaysWhatItCannotReadOrName()
{
    const QString bucket = TestServices::uniqueName(u"walk"_s);
    m_moto->createBucket(bucket);
    openBucket(bucket);
    const PlantedFolder local;
    {
        // Root reads any folder; without its overrides the locked folder is locked for it too.
        const FileAccessChecks checks;
        QVERIFY2(checks.isActive(), qPrintable(checks.failure()));
        // The walk is over when upload() returns: the checks below read its results without
        // waiting. It must therefore run inside this block, while checks still exists.
        m_rig->browser()->upload({local.chosen(u"Photos"_s)});
    }
    // U+FFFD stands in for the byte 0xE9 that could not be decoded. The locked folder counts as
    // one item, as its content cannot be seen.
    QCOMPARE(m_rig->browser()->errorMessage(),
             u"2 items were not uploaded because they couldn’t be read or their names can’t be "
             u"used as names in the bucket: “Photos/caf\uFFFD.txt” and “Photos/locked”."_s);
    // The links and the FIFO are left out without a word.
    QStringList details;
    for (const auto &transfer : m_rig->transfers()->transfers())
        details.append(transfer->detail());
    details.sort();
    // Each detail is the bucket followed by the key, and keys start with the name of the chosen
    // folder.
    QCOMPARE(details, (QStringList{bucket + u"/Photos/a.jpg"_s, bucket + u"/Photos/sub/b.png"_s}));
    QCOMPARE(m_rig->finishTransfers(), QStringList());
}

void TstBrowserTransfers::uploadedFilesAreReadWithoutFollowingLinks()
{
    const QString bucket = TestServices::uniqueName(u"swap"_s);
    m_moto->createBucket(bucket);
    openBucket(bucket);
    const PlantedFolder local;
    // A file the user picks may be a link: the user chose it.
    const QString picked = local.chosen(u"picked.txt"_s);
    // This link leads to the same file that a.jpg is pointed at later, so the two differ only in
    // how they came to be uploaded: one picked by itself, the other found by the walk.
    QVERIFY(QFile::link(local.outside(u"secret.txt"_s), picked));
    {
        const FileAccessChecks checks;
        QVERIFY2(checks.isActive(), qPrintable(checks.failure()));
        m_rig->browser()->upload({local.chosen(u"Photos"_s), picked});
    }
    // Photos/a.jpg, Photos/sub/b.png and picked.txt.
    QCOMPARE(m_rig->transfers()->transfers().size(), 3);

    // Swapped for links after the walk, before the transfers start.
    QVERIFY(QFile::remove(local.chosen(u"Photos/a.jpg"_s)));
    QVERIFY(QFile::link(local.outside(u"secret.txt"_s), local.chosen(u"Photos/a.jpg"_s)));
    QVERIFY(QDir().rename(local.chosen(u"Photos/sub"_s), local.chosen(u"Photos/moved"_s)));
    // outside/ has its own b.png, so following this link would quietly upload "outside png" under
    // the key Photos/sub/b.png instead of failing on a missing file.
    QVERIFY(QFile::link(local.outside(QString()), local.chosen(u"Photos/sub"_s)));

    QStringList failures = m_rig->finishTransfers();
    failures.sort();
    // Each text names the piece of the path that is a link: the file itself for a.jpg, but the
    // folder "sub" for b.png.
    QCOMPARE(failures,
             (QStringList{u"a.jpg: The file “a.jpg” couldn’t be read because “a.jpg” is a "
                          u"symbolic link."_s,
                          u"b.png: The file “b.png” couldn’t be read because “sub” is a symbolic "
                          u"link."_s}));
    const auto client = m_moto->client();
    const ObjectPage page = client->listObjects(bucket, {}, std::nullopt, std::nullopt, 1000);
    QCOMPARE(page.objects.size(), 1);
    QCOMPARE(page.objects.first().key, u"picked.txt"_s);
    // The link's target was read, and the object is named after the link.
    QCOMPARE(m_moto->getObject(bucket, u"picked.txt"_s), QByteArray("secret"));
}

void TstBrowserTransfers::uploadRefusesAGivenPathSwappedAfterTheWalk()
{
    const QString bucket = TestServices::uniqueName(u"tops"_s);
    m_moto->createBucket(bucket);
    openBucket(bucket);
    const PlantedFolder local;
    const QString photo = TestFiles::write(local.chosen(u"photo.jpg"_s), "jpeg");
    const QString song = TestFiles::write(local.chosen(u"song.mp3"_s), "mp3");
    {
        const FileAccessChecks checks;
        QVERIFY2(checks.isActive(), qPrintable(checks.failure()));
        m_rig->browser()->upload({local.chosen(u"Photos"_s), photo, song});
    }
    // Photos/a.jpg and Photos/sub/b.png from the walk, plus the two files given directly.
    QCOMPARE(m_rig->transfers()->transfers().size(), 4);

    // The chosen folder and a dropped file swapped for links after the walk, another file for a
    // FIFO, before the transfers start.
    QVERIFY(QDir().rename(local.chosen(u"Photos"_s), local.chosen(u"Moved"_s)));
    QVERIFY(QFile::link(local.outside(QString()), local.chosen(u"Photos"_s)));
    // Makes Photos/a.jpg exist again through the new link, so its refusal cannot come from a
    // missing file.
    TestFiles::write(local.outside(u"a.jpg"_s), "outside jpeg");
    QVERIFY(QFile::remove(photo));
    QVERIFY(QFile::link(local.outside(u"secret.txt"_s), photo));
    QVERIFY(QFile::remove(song));
    // A FIFO is not a link, so refusing links would not catch it; the type of the file has to be
    // checked as well.
    QCOMPARE(::mkfifo(QFile::encodeName(song).constData(), 0600), 0);

    QStringList failures = m_rig->finishTransfers();
    failures.sort();
    // Both files of the folder blame "Photos", the given path itself: links are refused at the top
    // of the upload and not only below it. A directly given photo.jpg is refused here although a
    // picked link is accepted, because it was a plain file when upload() was called.
    QCOMPARE(failures,
             (QStringList{
                 u"a.jpg: The file “a.jpg” couldn’t be read because “Photos” is a symbolic link."_s,
                 u"b.png: The file “b.png” couldn’t be read because “Photos” is a symbolic link."_s,
                 u"photo.jpg: The file “photo.jpg” couldn’t be read because “photo.jpg” is a "
                 u"symbolic link."_s,
                 u"song.mp3: The file “song.mp3” couldn’t be read because it is not a regular "
                 u"file."_s}));
    const ObjectPage page =
        m_moto->client()->listObjects(bucket, {}, std::nullopt, std::nullopt, 1000);
    // No refused file may leave an object behind, not even an empty one.
    QCOMPARE(page.objects.size(), 0);
    // The planted folder cleans up what it planted.
    QVERIFY(QFile::remove(local.chosen(u"Photos"_s)));
    // Removing "Photos" deleted only the link. The real folder gets its name back because
    // ~PlantedFolder unlinks the undecodable name and unlocks "locked" under chosen/Photos.
    QVERIFY(QDir().rename(local.chosen(u"Moved"_s), local.chosen(u"Photos"_s)));
}

// Runs the tests with a core application and no GUI. The generated .moc must be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstBrowserTransfers)
#include "tst_browsertransfers.moc"
