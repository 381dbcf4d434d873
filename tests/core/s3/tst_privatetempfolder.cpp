/*
 * Checks how privateTempFolder() makes and vets the per-user folder it returns. Before each test,
 * init() points TMPDIR at a fresh scratch folder and works out the path the function should give;
 * cleanup() puts the variable back. The tests then call the function on an empty scratch folder,
 * on one where something unsuitable already sits at that path, and with a TMPDIR that does not
 * exist.
 */
#include "core/error.h"
#include "core/s3/privatetempfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat linkInfo(const QString &path)
{
    // Zeroed first, so a failed lstat yields mode 0, which S_ISDIR rejects. lstat describes a
    // symlink itself, not its target.
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

// Each test points TMPDIR at a scratch folder of its own, never at the real per-user folder.
class TestPrivateTempFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void createsPrivateFolderOnce();
    void refusesFolderOthersCouldReach_data();
    void refusesFolderOthersCouldReach();
    void refusesMissingSystemTempFolder();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_oldTmpDir;
    QString m_expected;
};

void TestPrivateTempFolder::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    // The canonical path resolves symlinks above the scratch folder. For user ID 501 the name ends
    // in "/cairnbox-501".
    m_expected = QDir(m_temp->path()).canonicalPath() + QStringLiteral("/cairnbox-") +
                 QString::number(getuid());
}

void TestPrivateTempFolder::cleanup()
{
    // A null value means TMPDIR was unset before the test, which differs from set but empty.
    if (m_oldTmpDir.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
    m_temp.reset();
}

void TestPrivateTempFolder::createsPrivateFolderOnce()
{
    const QString folder = privateTempFolder();
    QCOMPARE(folder, m_expected);
    const struct stat info = linkInfo(folder);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    QCOMPARE(info.st_uid, getuid());

    // A second call that emptied or recreated the folder would lose this file.
    QFile kept(folder + QStringLiteral("/kept"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QCOMPARE(privateTempFolder(), folder);
    QVERIFY(kept.exists());
}

void TestPrivateTempFolder::refusesFolderOthersCouldReach_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("symlink to a private folder") << "symlink";
    QTest::newRow("mode 0755") << "0755";
    QTest::newRow("group access 0750") << "0750";
    QTest::newRow("a file") << "file";
}

void TestPrivateTempFolder::refusesFolderOthersCouldReach()
{
    QFETCH(QString, kind);

    const QByteArray path = QFile::encodeName(m_expected);
    if (kind == QLatin1String("symlink")) {
        const QString elsewhere = m_temp->filePath(QStringLiteral("elsewhere"));
        QCOMPARE(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QVERIFY(QFile::link(elsewhere, m_expected));
    } else if (kind == QLatin1String("file")) {
        QFile file(m_expected);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QCOMPARE(::mkdir(path.constData(), 0700), 0);
        // The umask can strip bits from mkdir's mode but not from chmod's. The row's text is read
        // as octal, so "0750" gives rwxr-x---.
        QCOMPARE(::chmod(path.constData(), kind.toUInt(nullptr, 8)), 0);
    }
    const struct stat before = linkInfo(m_expected);

    try {
        privateTempFolder();
        QFAIL("no error raised");
    } catch (const FileError &error) {
        QCOMPARE(error.text(),
                 QStringLiteral("The temporary folder “%1” can’t be used because it is not a "
                                "private folder of yours. Remove it and try again.")
                     .arg(m_expected));
    }
    // A refusal must leave the entry alone: a repaired mode would change st_mode, a replacement
    // would change the inode.
    const struct stat after = linkInfo(m_expected);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
}

void TestPrivateTempFolder::refusesMissingSystemTempFolder()
{
    qputenv("TMPDIR", QFile::encodeName(m_temp->filePath(QStringLiteral("missing"))));
    QVERIFY_THROWS_EXCEPTION(FileError, privateTempFolder());
}

QTEST_GUILESS_MAIN(TestPrivateTempFolder)
#include "tst_privatetempfolder.moc"
