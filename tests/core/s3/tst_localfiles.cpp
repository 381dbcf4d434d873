/*
 * Checks how LocalFiles turns object keys into local paths and moves finished downloads into place
 * without replacing anything. The path and name rules are tables of strings and never touch the
 * disk. The move tests work on real files in temporary folders: occupy creates the names that are
 * taken, the move runs, and verifyUntouched checks that those names still hold what they held. One
 * test passes its own move function instead, so that thousands of taken names need no files. The
 * errors matter as much as the moves, since FileExistsError makes moveKeepingBoth try another name
 * and any other failure ends it.
 */
#include "core/s3/localfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The file is closed, and so written out, when the local goes out of scope at the end. A failed
// check normally leaves only this helper: the test is marked as failed but its caller carries on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Returns a text that no fixture uses, so that a missing file shows up as such in a comparison
    // and isn't mistaken for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

bool isSymlink(const QString &path)
{
    // The word struct is needed, as stat is also the name of a function. lstat looks at the link
    // itself, so a link whose target is missing is still found.
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A taken name in a fixture: "name" a file, "name/" a folder, "name@" a link to nowhere.
void occupy(const QDir &dir, const QString &taken)
{
    if (taken.endsWith(QLatin1Char('/'))) {
        QVERIFY(dir.mkdir(taken.chopped(1)));
    } else if (taken.endsWith(QLatin1Char('@'))) {
        // The first argument is the target and the second the link to create. Nothing creates the
        // target, so the link dangles.
        QVERIFY(
            QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(taken.chopped(1))));
    } else {
        writeFile(dir.filePath(taken), "taken");
    }
}

void verifyUntouched(const QDir &dir, const QString &taken)
{
    if (taken.endsWith(QLatin1Char('/'))) {
        QVERIFY(QFileInfo(dir.filePath(taken.chopped(1))).isDir());
        // The folder must also be empty: a move that put the file inside it would leave the folder
        // in place and still be wrong.
        QVERIFY(QDir(dir.filePath(taken.chopped(1))).isEmpty());
    } else if (taken.endsWith(QLatin1Char('@'))) {
        QVERIFY(isSymlink(dir.filePath(taken.chopped(1))));
        // Had the move written through the link, the link would still be there but its target
        // would now exist.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    } else {
        QCOMPARE(readFile(dir.filePath(taken)), QByteArray("taken"));
    }
}

} // namespace

class TestLocalFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeRelativePath_data();
    void safeRelativePath();
    void destination_data();
    void destination();
    void alternativeName_data();
    void alternativeName();
    void moveKeepingBothNumbersTakenNames_data();
    void moveKeepingBothNumbersTakenNames();
    void moveKeepingBothStopsAfterNumber9998();
    void moveKeepingBothRaisesOtherFailuresAtOnce();
    void moveNoReplaceNeverReplaces_data();
    void moveNoReplaceNeverReplaces();
    void moveNoReplaceErrorTexts();
};

// A null expected text stands for an absent result.
void TestLocalFiles::safeRelativePath_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "photos/2024/a.jpg"
                           << "photos/2024/a.jpg";
    // Empty pieces between slashes are dropped, so a slash in front can't make the path absolute.
    QTest::newRow("extra slashes") << "/a//b/"
                                   << "a/b";
    QTest::newRow("climbing") << "../../x"
                              << "x";
    // Dot pieces are removed without being applied: the b before .. stays and the result is a/b/c,
    // where resolving the path would give a/c.
    QTest::newRow("dot pieces pop nothing") << "a/./b/../c"
                                            << "a/b/c";
    QTest::newRow("folder key") << "docs/"
                                << "docs";
    // QString() is null and means that no path is expected; an empty literal would mean an
    // expected but empty path.
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("slash") << "/" << QString();
    QTest::newRow("two slashes") << "//" << QString();
    QTest::newRow("only dots") << "./.." << QString();
    // Only the pieces . and .. are special; three dots are an ordinary name.
    QTest::newRow("three dots") << "..."
                                << "...";
    QTest::newRow("hidden") << ".hidden"
                            << ".hidden";
    // Blanks, backslashes and colons are kept, and ..d is a name that merely begins with dots.
    QTest::newRow("other characters") << " a\\b:c/..d/x "
                                      << " a\\b:c/..d/x ";
}

void TestLocalFiles::safeRelativePath()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const std::optional<QString> result = LocalFiles::safeRelativePath(key);
    // Compares presence first, so that the dereference below happens only when there is a value.
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
}

void TestLocalFiles::destination_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString downloads = QStringLiteral("/Users/u/Downloads");
    QTest::newRow("climbing key") << downloads << "../x"
                                  << "/Users/u/Downloads/x";
    // Both .. pieces are dropped and a stays, so no sequence of them can lead above the folder.
    QTest::newRow("climbing later") << downloads << "a/../../b"
                                    << "/Users/u/Downloads/a/b";
    // A key with no usable piece gives no destination; otherwise the answer would be the download
    // folder itself.
    QTest::newRow("nothing left") << downloads << "/" << QString();
    QTest::newRow("nested") << downloads << "a/b/c.txt"
                            << "/Users/u/Downloads/a/b/c.txt";
    // Here a backslash is a character like others and not a separator, so the whole key becomes
    // one file name.
    QTest::newRow("backslashes are a name") << downloads << "..\\..\\x"
                                            << "/Users/u/Downloads/..\\..\\x";
    QTest::newRow("folder with slash") << "/Users/u/Downloads/"
                                       << "x"
                                       << "/Users/u/Downloads/x";
    // The folder is treated differently from the key: its dot pieces are resolved, so tmp/..
    // cancels out.
    QTest::newRow("folder with dot pieces") << "/Users/u/tmp/../Downloads/."
                                            << "x"
                                            << "/Users/u/Downloads/x";
    // The root already ends in a slash, and no second one may be added.
    QTest::newRow("root folder") << "/"
                                 << "x"
                                 << "/x";
    // Without a folder the path would be relative to wherever the program happens to run.
    QTest::newRow("no folder") << ""
                               << "x" << QString();
    // A system call would take the path only up to the NUL.
    const QString nul(QChar(0));
    QTest::newRow("NUL inside the key")
        << downloads << QStringLiteral("a") + nul + QStringLiteral("b") << QString();
    QTest::newRow("NUL alone") << downloads << nul << QString();
    QTest::newRow("NUL in a folder piece")
        << downloads << QStringLiteral("a/") + nul + QStringLiteral("/b") << QString();
    // The folder is checked for the NUL as well as the key.
    QTest::newRow("NUL in the folder") << downloads + nul << QStringLiteral("x") << QString();
}

void TestLocalFiles::destination()
{
    QFETCH(QString, folder);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const std::optional<QString> result = LocalFiles::destination(folder, key);
    QCOMPARE(result.has_value(), !expected.isNull());
    if (result)
        QCOMPARE(*result, expected);
}

void TestLocalFiles::alternativeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");

    QTest::newRow("extension") << "report.pdf" << 2 << "report 2.pdf";
    // Only the part after the last dot counts as the extension, so the number goes after
    // archive.tar.
    QTest::newRow("last extension only") << "archive.tar.gz" << 2 << "archive.tar 2.gz";
    QTest::newRow("no extension") << "README" << 2 << "README 2";
    // A dot at the very start does not begin an extension; otherwise the result would be " 2.env",
    // which is no longer hidden.
    QTest::newRow("hidden name") << ".env" << 2 << ".env 2";
    QTest::newRow("hidden with extension") << ".env.local" << 3 << ".env 3.local";
    // A number already in the name is not counted up but kept as part of it, and the new one
    // follows.
    QTest::newRow("already numbered") << "a 2.txt" << 2 << "a 2 2.txt";
    // Nothing follows the dot, so there is no extension and the number goes at the end of the
    // whole name.
    QTest::newRow("trailing dot") << "a." << 2 << "a. 2";
    QTest::newRow("three dots") << "..." << 4 << "... 4";
    QTest::newRow("large number") << "a.txt" << 12345 << "a 12345.txt";
}

void TestLocalFiles::alternativeName()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, expected);

    QCOMPARE(LocalFiles::alternativeName(name, number), expected);
}

void TestLocalFiles::moveKeepingBothNumbersTakenNames_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << QStringList{} << "report.pdf"
                          << "report.pdf";
    QTest::newRow("taken") << QStringList{QStringLiteral("report.pdf")}
                           << QStringLiteral("report.pdf") << QStringLiteral("report 2.pdf");
    QTest::newRow("two taken") << QStringList{QStringLiteral("report.pdf"),
                                              QStringLiteral("report 2.pdf")}
                               << QStringLiteral("report.pdf") << QStringLiteral("report 3.pdf");
    // Numbers are tried upwards from 2, so the gap at 2 is used although 3 is taken.
    QTest::newRow("first free number")
        << QStringList{QStringLiteral("report.pdf"), QStringLiteral("report 3.pdf")}
        << QStringLiteral("report.pdf") << QStringLiteral("report 2.pdf");
    QTest::newRow("double extension")
        << QStringList{QStringLiteral("archive.tar.gz")} << QStringLiteral("archive.tar.gz")
        << QStringLiteral("archive.tar 2.gz");
    QTest::newRow("no extension") << QStringList{QStringLiteral("README")}
                                  << QStringLiteral("README") << QStringLiteral("README 2");
    QTest::newRow("hidden") << QStringList{QStringLiteral(".env")} << QStringLiteral(".env")
                            << QStringLiteral(".env 2");
    // The wanted name happens to end in a number, yet numbering starts at 2 again.
    QTest::newRow("numbered again") << QStringList{QStringLiteral("a 2.txt")}
                                    << QStringLiteral("a 2.txt") << QStringLiteral("a 2 2.txt");
    QTest::newRow("a folder is taken")
        << QStringList{QStringLiteral("report.pdf/")} << QStringLiteral("report.pdf")
        << QStringLiteral("report 2.pdf");
    // A check that follows links would call this name free, because the link's target doesn't
    // exist.
    QTest::newRow("a dangling link is taken")
        << QStringList{QStringLiteral("report.pdf@")} << QStringLiteral("report.pdf")
        << QStringLiteral("report 2.pdf");
}

void TestLocalFiles::moveKeepingBothNumbersTakenNames()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir dir(scratch.path());
    // The destination gets a folder of its own, so the source file can't get in the way of the
    // names under test.
    QVERIFY(dir.mkdir(QStringLiteral("out")));
    const QDir out(dir.filePath(QStringLiteral("out")));
    for (const QString &name : taken)
        occupy(out, name);
    const QString source = dir.filePath(QStringLiteral("download.tmp"));
    writeFile(source, "downloaded");

    // The returned path is the one really used, which callers need when the name was numbered.
    QCOMPARE(LocalFiles::moveKeepingBoth(source, out.filePath(wanted)), out.filePath(expected));

    // It must be a move and not a copy: the source is gone and its content is under the new name.
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(readFile(out.filePath(expected)), QByteArray("downloaded"));
    for (const QString &name : taken)
        verifyUntouched(out, name);
}

void TestLocalFiles::moveKeepingBothStopsAfterNumber9998()
{
    QStringList tried;
    // Takes the place of the real move and reports every name as taken, while noting the order in
    // which names are tried. The paths below therefore need not exist.
    const auto everyNameTaken = [&tried](const QString &, const QString &to) {
        tried.append(to);
        throw FileExistsError(QStringLiteral("taken: ") + to);
    };

    try {
        LocalFiles::moveKeepingBoth(QStringLiteral("/in/x.tmp"), QStringLiteral("/out/a.txt"),
                                    everyNameTaken);
        QFAIL("no error raised");
    } catch (const FileExistsError &error) {
        // The error of the last attempt is passed on, so its text names the last number tried.
        QCOMPARE(error.text(), QStringLiteral("taken: /out/a 9998.txt"));
    }

    // One attempt with the plain name and one for each number from 2 to 9998, which is 1 + 9997.
    QCOMPARE(tried.size(), 9998);
    QCOMPARE(tried.first(), QStringLiteral("/out/a.txt"));
    QCOMPARE(tried.at(1), QStringLiteral("/out/a 2.txt"));
    QCOMPARE(tried.at(2), QStringLiteral("/out/a 3.txt"));
    QCOMPARE(tried.last(), QStringLiteral("/out/a 9998.txt"));
}

void TestLocalFiles::moveKeepingBothRaisesOtherFailuresAtOnce()
{
    int moves = 0;
    // Fails with the general error, which does not mean that the name is taken.
    const auto failing = [&moves](const QString &, const QString &) {
        ++moves;
        throw FileError(QStringLiteral("disk on fire"));
    };
    QVERIFY_THROWS_EXCEPTION(FileError,
                             LocalFiles::moveKeepingBoth(QStringLiteral("/in/x.tmp"),
                                                         QStringLiteral("/out/a.txt"), failing));
    // A single call shows that no other name was tried: a new name can't cure a failure of this
    // kind.
    QCOMPARE(moves, 1);

    // With real files: a vanished source is not the file-exists case, even when the name is taken.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir dir(scratch.path());
    writeFile(dir.filePath(QStringLiteral("a.txt")), "taken");
    try {
        LocalFiles::moveKeepingBoth(dir.filePath(QStringLiteral("gone.tmp")),
                                    dir.filePath(QStringLiteral("a.txt")));
        QFAIL("no error raised");
    } catch (const FileExistsError &) {
        QFAIL("a missing source was reported as a taken name");
    } catch (const FileError &) {
    }
    // Neither "a 2.txt" nor a partly written file may be left behind.
    QCOMPARE(dir.entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(readFile(dir.filePath(QStringLiteral("a.txt"))), QByteArray("taken"));
}

void TestLocalFiles::moveNoReplaceNeverReplaces_data()
{
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<QString>("taken"); // empty: the destination is free

    // Two places times four states of the destination make eight rows.
    for (const bool across : {false, true}) {
        const char *where = across ? "across file systems: " : "same file system: ";
        QTest::addRow("%sfree", where) << across << QString();
        QTest::addRow("%sfile", where) << across << "dest.txt";
        QTest::addRow("%sfolder", where) << across << "dest.txt/";
        QTest::addRow("%sdangling link", where) << across << "dest.txt@";
    }
}

void TestLocalFiles::moveNoReplaceNeverReplaces()
{
    QFETCH(bool, acrossFileSystems);
    QFETCH(QString, taken);

    // /dev/shm is tmpfs; the system temporary folder is normally another mount.
    QTemporaryDir target;
    // Inside the target folder, the source shares its file system. Declared second, it is also
    // removed first, before the folder around it.
    QTemporaryDir source(acrossFileSystems ? QStringLiteral("/dev/shm/tst_localfiles-XXXXXX")
                                           : target.filePath(QStringLiteral("in-XXXXXX")));
    QVERIFY(target.isValid());
    QVERIFY(source.isValid());
    if (acrossFileSystems) {
        struct stat sourceInfo = {};
        struct stat targetInfo = {};
        QCOMPARE(::stat(QFile::encodeName(source.path()).constData(), &sourceInfo), 0);
        QCOMPARE(::stat(QFile::encodeName(target.path()).constData(), &targetInfo), 0);
        // With equal device numbers a plain rename would do, and the row would repeat the other
        // case under a wrong name.
        if (sourceInfo.st_dev == targetInfo.st_dev)
            QSKIP("/dev/shm and the temporary folder are one file system here");
    }
    const QDir out(target.path());
    const QString from = QDir(source.path()).filePath(QStringLiteral("download.tmp"));
    const QString to = out.filePath(QStringLiteral("dest.txt"));
    writeFile(from, "downloaded");
    // Sets a mode that new files don't usually get, so that a move done by copying shows whether
    // it carries the permissions over.
    QCOMPARE(::chmod(QFile::encodeName(from).constData(), 0640), 0);
    if (!taken.isEmpty())
        occupy(out, taken);

    if (taken.isEmpty()) {
        LocalFiles::moveNoReplace(from, to);
        QVERIFY(!QFileInfo::exists(from));
        QCOMPARE(readFile(to), QByteArray("downloaded"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(to).constData(), &info), 0);
        // The mask removes the file type, which st_mode holds in its upper bits.
        QCOMPARE(info.st_mode & 0777, mode_t(0640));
    } else {
        // The refusal must leave the source whole, because moveKeepingBoth goes on to try the same
        // source with the next name.
        QVERIFY_THROWS_EXCEPTION(FileExistsError, LocalFiles::moveNoReplace(from, to));
        QCOMPARE(readFile(from), QByteArray("downloaded"));
        verifyUntouched(out, taken);
    }
}

void TestLocalFiles::moveNoReplaceErrorTexts()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir dir(scratch.path());
    writeFile(dir.filePath(QStringLiteral("in.tmp")), "x");
    writeFile(dir.filePath(QStringLiteral("report.pdf")), "taken");

    try {
        LocalFiles::moveNoReplace(dir.filePath(QStringLiteral("in.tmp")),
                                  dir.filePath(QStringLiteral("report.pdf")));
        QFAIL("no error raised");
    } catch (const FileExistsError &error) {
        // The text names the last part of the destination and not the source, so the reader sees
        // report.pdf and never in.tmp.
        QCOMPARE(error.text(), QStringLiteral("The file “report.pdf” couldn’t be moved because an "
                                              "item with the same name already exists."));
    }
    try {
        LocalFiles::moveNoReplace(dir.filePath(QStringLiteral("gone.tmp")),
                                  dir.filePath(QStringLiteral("free.pdf")));
        QFAIL("no error raised");
    } catch (const FileError &error) {
        // Here the source is what's missing, yet the text still names the destination; the
        // system's own reason follows the colon.
        QCOMPARE(
            error.text(),
            QStringLiteral("The file “free.pdf” couldn’t be moved: No such file or directory."));
    }
}

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_localfiles.moc"
