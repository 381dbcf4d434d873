/*
 * Downloads from a local FaultServer while LinklessFileSystem refuses the calls that would place a
 * file in one step, then checks where the file arrived, its bytes, its mode and what else lies in
 * the folder. Each row sets what occupies the wanted name beforehand, the policy for existing
 * files, and the expected name and mode. The refusals cover only the download itself, so setup and
 * checks see the ordinary file system.
 */
#include "core/error.h"
#include "core/s3/downloadfolder.h"
#include "core/s3/localfiles.h"
#include "core/s3/r2client.h"
#include "linklessfilesystem.h"
#include "support/faultclient.h"
#include "support/faultserver.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Downloads on a file system without unnamed files, no-replace rename and hard links: the body is
// staged under a hidden name and copied into a final name that is created exclusively.
class TstLinklessDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void downloadsArriveByExclusiveCopy_data();
    void downloadsArriveByExclusiveCopy();
};

namespace {

// Returns 0 if stat fails, which matches no mode expected here. The mask drops the file type and
// keeps the permission bits with setuid, setgid and sticky.
mode_t modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

void TstLinklessDownload::downloadsArriveByExclusiveCopy_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("taken");
    // The taken name is a link to a file outside the folder, planted there.
    QTest::addColumn<bool>("byLink");
    QTest::addColumn<R2Client::ExistingFilePolicy>("policy");
    QTest::addColumn<QString>("arrives");
    QTest::addColumn<uint>("mode");
    const auto keepBoth = R2Client::ExistingFilePolicy::keepBoth;
    const uint usual = LocalFiles::usualFileMode();
    QTest::newRow("free name") << QStringLiteral("c.txt") << false << false << keepBoth
                               << QStringLiteral("c.txt") << usual;
    QTest::newRow("taken name") << QStringLiteral("c.txt") << true << false << keepBoth
                                << QStringLiteral("c 2.txt") << usual;
    // taken is set along with byLink, so the later checks on the occupied name run for this row
    // too.
    QTest::newRow("taken by a link") << QStringLiteral("c.txt") << true << true << keepBoth
                                     << QStringLiteral("c 2.txt") << usual;
    QTest::newRow("in a subfolder") << QStringLiteral("sub/c.txt") << true << false << keepBoth
                                    << QStringLiteral("sub/c 2.txt") << usual;
    // The one row that keeps the requested name although it is taken, and the one that expects
    // 0600 in place of the usual mode.
    QTest::newRow("replaced") << QStringLiteral("c.txt") << true << false
                              << R2Client::ExistingFilePolicy::replace << QStringLiteral("c.txt")
                              << 0600u;
}

void TstLinklessDownload::downloadsArriveByExclusiveCopy()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, taken);
    QFETCH(bool, byLink);
    QFETCH(R2Client::ExistingFilePolicy, policy);
    QFETCH(QString, arrives);
    QFETCH(uint, mode);
    const QTemporaryDir root;
    // 3 MiB and 17 bytes, 3145745 in all: an uneven length, so a copy that handles only whole
    // blocks would lose the tail.
    const QByteArray data = TestFiles::pattern(3 * 1024 * 1024 + 17, 9);
    const QTemporaryDir outside;
    if (byLink) {
        TestFiles::write(outside.filePath(QStringLiteral("target")), "old");
        QVERIFY(
            QFile::link(outside.filePath(QStringLiteral("target")), root.filePath(relativePath)));
    } else if (taken) {
        TestFiles::write(root.filePath(relativePath), "old");
    }
    FaultServer server;
    server.setFallback(FaultServer::Reply::ok(data, "application/octet-stream"));
    DownloadFolder folder(root.path());
    // The counter belongs to the process and is not reset between rows, so only its growth says
    // something about this download.
    const int before = LinklessFileSystem::refusals();
    QString placed;
    try {
        // Lives inside the try block, so the refusals end before the checks, also when download()
        // throws.
        const LinklessFileSystem linkless;
        placed = faultClient(server)->download(QStringLiteral("b"), QStringLiteral("k"), folder,
                                               relativePath, policy);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Without this check the test could pass by the ordinary route, with no call refused.
    QVERIFY(LinklessFileSystem::refusals() > before);
    QCOMPARE(placed, root.filePath(arrives));
    QCOMPARE(TestFiles::read(placed), data);
    QCOMPARE(modeOf(placed), mode_t(mode));
    QStringList expected{arrives};
    // With "c.txt" taken and "c 2.txt" arriving, both must be there and the old one unchanged.
    // Under replace the two names are equal and a single file is expected.
    if (taken && arrives != relativePath) {
        QCOMPARE(TestFiles::read(root.filePath(relativePath)), QByteArray("old"));
        expected.append(relativePath);
    }
    // Both lists are sorted, because the folders are walked one after the other and the names are
    // compared as one list.
    expected.sort();
    // A planted link is neither followed nor replaced.
    if (byLink) {
        QVERIFY(QFileInfo(root.filePath(relativePath)).isSymLink());
        QCOMPARE(TestFiles::read(outside.filePath(QStringLiteral("target"))), QByteArray("old"));
    }
    // Nothing staged is left behind.
    QStringList found;
    // Looks in the root and in "sub"; where no such subfolder exists, its listing is just empty.
    // Hidden entries are included because staged files have hidden names.
    for (const QString &sub : {QString(), QStringLiteral("sub")}) {
        for (const QString &name :
             QDir(root.filePath(sub))
                 .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            found.append(sub.isEmpty() ? name : sub + QLatin1Char('/') + name);
    }
    found.sort();
    QCOMPARE(found, expected);
}

QTEST_GUILESS_MAIN(TstLinklessDownload)
#include "tst_linklessdownload.moc"
