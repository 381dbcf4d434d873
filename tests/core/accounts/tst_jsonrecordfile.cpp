/*
 * Runs JsonRecordFile against real files in temporary folders and on small scratch mounts. Methods
 * ending in _data fill a table, and Qt Test runs the method of the same name once per row, which
 * picks its values up with QFETCH. The common path is to put raw bytes or an odd file under
 * list.json, call read(), then write(), and judge the result by listing the folder and reading the
 * bytes back, not through the object under test. Rows that need a special file or a mount are
 * skipped where it can't be made.
 */
#include "core/accounts/jsonrecordfile.h"
#include "core/userfile.h"
#include "support/oddfile.h"
#include "support/scratchmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

class TstJsonRecordFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAnArray();
    void aBadFileIsKeptAsideBeforeTheFirstWrite_data();
    void aBadFileIsKeptAsideBeforeTheFirstWrite();
    void aMissingFileIsSimplyWritten();
    void onlyARegularFileOfSaneSizeIsRead_data();
    void onlyARegularFileOfSaneSizeIsRead();
    void theSizeLimitIsInclusive();
    void aFailedWriteSaysWhy_data();
    void aFailedWriteSaysWhy();
    void uuidsInEitherCaseOnlyInTheLongForm_data();
    void uuidsInEitherCaseOnlyInTheLongForm();

private:
    static void writeRaw(const QString &path, const QByteArray &bytes);
    static QByteArray readRaw(const QString &path);
};

// QVERIFY returns from this helper only: if the open fails, the test is marked as failed but its
// caller still runs on. The file is closed when the helper returns, so the bytes are on hand for
// the next reader.
void TstJsonRecordFile::writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened gives the same empty array as an empty file, so callers that care
// about the difference also check the folder listing or the file's existence.
QByteArray TstJsonRecordFile::readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstJsonRecordFile::readsAnArray()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    // The raw string keeps the backslash, so the file holds the JSON escape \/ and the parser has
    // to turn it into a plain slash.
    writeRaw(path, R"([{"a":"b\/c"}])");
    JsonRecordFile file(path);
    const std::optional<QJsonArray> records = file.read();
    QVERIFY(records);
    QCOMPARE(records->at(0)[QStringLiteral("a")].toString(), QStringLiteral("b/c"));
}

void TstJsonRecordFile::aBadFileIsKeptAsideBeforeTheFirstWrite_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray(R"([{"accessKeyID" : "k", "acc)");
    // This row is well-formed JSON, so it can be refused only for the type of its root.
    QTest::newRow("an object, not an array") << QByteArray(R"({"accounts":[]})");
    QTest::newRow("not JSON") << QByteArray("\xff\xfe garbage");
}

void TstJsonRecordFile::aBadFileIsKeptAsideBeforeTheFirstWrite()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    writeRaw(path, content);

    JsonRecordFile file(path);
    QCOMPARE(file.read(), std::nullopt);
    // Reading changes nothing on disk.
    QCOMPARE(readRaw(path), content);
    // The count shows that read() did not move the file yet; that is left to the first write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    QVERIFY(file.write(QJsonArray{QStringLiteral("new")}));
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("list.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The name ends in eight digits, a dash and six digits. The anchors rule out anything before
    // or after, such as a second suffix.
    QVERIFY(QRegularExpression(QStringLiteral("^list\\.json\\.unreadable-\\d{8}-\\d{6}$"))
                .match(aside.first())
                .hasMatch());
    QCOMPARE(readRaw(dir.filePath(aside.first())), content);
    // Pins the exact layout on disk: an indent of two spaces and no newline after the closing
    // bracket.
    QCOMPARE(readRaw(path), QByteArray("[\n  \"new\"\n]"));

    // Only the first write moves the file aside.
    QVERIFY(file.write(QJsonArray{QStringLiteral("newer")}));
    // The two are list.json and the one file kept aside; had the second write kept a copy of "new"
    // under another name, there would be three.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TstJsonRecordFile::aMissingFileIsSimplyWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    JsonRecordFile file(path);
    // A missing file reads as nullopt just as an unreadable one does, but leaves nothing to keep
    // aside. The exact listing at the end tells the two cases apart.
    QCOMPARE(file.read(), std::nullopt);
    QVERIFY(!QFile::exists(path));
    QVERIFY(file.write(QJsonArray()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.json")});
}

void TstJsonRecordFile::onlyARegularFileOfSaneSizeIsRead_data()
{
    QTest::addColumn<OddFile::Kind>("kind");
    // Reading a zero device never reaches an end, and opening a FIFO for reading normally blocks
    // until a writer comes, so a plain open and read would hang the test in either row.
    QTest::newRow("link to a zero device") << OddFile::Kind::LinkToZeroDevice;
    QTest::newRow("FIFO") << OddFile::Kind::Fifo;
}

void TstJsonRecordFile::onlyARegularFileOfSaneSizeIsRead()
{
    QFETCH(OddFile::Kind, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    const OddFile odd(kind, path);
    if (!odd.isMade())
        QSKIP(qPrintable(odd.failure()));
    // Both facts are taken before write(), which moves the entry to another name. They are
    // compared with the moved entry below.
    const bool wasLink = QFileInfo(path).isSymLink();
    const qint64 size = QFileInfo(path).size();

    JsonRecordFile file(path);
    QCOMPARE(file.read(), std::nullopt);
    // Asked after read() and again after write(), so that both steps are covered.
    QVERIFY(!odd.releasedAReader());

    // The first write keeps it aside as it was (the link, not the device) and writes anew.
    QVERIFY(file.write(QJsonArray{QStringLiteral("new")}));
    // QDir::System is needed here because a FIFO is not listed under the plain file filter.
    const QStringList aside =
        QDir(dir.path())
            .entryList({QStringLiteral("list.json.unreadable-*")}, QDir::AllEntries | QDir::System);
    QCOMPARE(aside.size(), 1);
    const QFileInfo kept(dir.filePath(aside.first()));
    QCOMPARE(kept.isSymLink(), wasLink);
    QCOMPARE(kept.size(), size);
    QCOMPARE(readRaw(path), QByteArray("[\n  \"new\"\n]"));
    QVERIFY(!odd.releasedAReader());
}

void TstJsonRecordFile::theSizeLimitIsInclusive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    // Two brackets and kMaxSize - 2 blanks make exactly kMaxSize bytes. Blanks are legal between
    // the brackets, so this parses as an empty array.
    QByteArray bytes = "[" + QByteArray(UserFile::kMaxSize - 2, ' ') + "]";
    writeRaw(path, bytes);
    QCOMPARE(JsonRecordFile(path).read(), QJsonArray());
    // One more blank after the bracket is still valid JSON, so only the size can be the reason for
    // the refusal.
    writeRaw(path, bytes + ' ');
    QCOMPARE(JsonRecordFile(path).read(), std::nullopt);
}

void TstJsonRecordFile::aFailedWriteSaysWhy_data()
{
    QTest::addColumn<ScratchMount::Access>("access");
    QTest::addColumn<QString>("reason");
    // The reasons are the system's own English texts for EROFS and ENOSPC, so the caller's message
    // must be the one of the call that failed.
    QTest::newRow("read-only") << ScratchMount::Access::ReadOnly
                               << QStringLiteral("Read-only file system");
    QTest::newRow("full") << ScratchMount::Access::ReadWrite
                          << QStringLiteral("No space left on device");
}

void TstJsonRecordFile::aFailedWriteSaysWhy()
{
    QFETCH(ScratchMount::Access, access);
    QFETCH(QString, reason);
    const ScratchMount mount(64 * 1024, access);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.failure()));
    const QString path = mount.path() + QStringLiteral("/list.json");
    if (access == ScratchMount::Access::ReadWrite) {
        // Fill the disk, leaving the file name free.
        QFile filler(mount.path() + QStringLiteral("/filler"));
        // Without Unbuffered, QFile could take bytes into its own buffer and report success on a
        // full disk. Unbuffered, the loop ends at the first write that stores nothing.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'x')) > 0) {
        }
    }
    JsonRecordFile file(path);
    QString why;
    // The record is longer than one filler chunk of 4096 bytes, so a remainder smaller than a
    // chunk can't hold it.
    QVERIFY(!file.write(QJsonArray{QString(8192, QLatin1Char('n'))}, &why));
    QCOMPARE(why, reason);
    // A failed write must not leave a partial file under the final name.
    QVERIFY(!QFile::exists(path));
}

void TstJsonRecordFile::uuidsInEitherCaseOnlyInTheLongForm_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("upper") << QJsonValue(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"))
                           << true;
    QTest::newRow("lower") << QJsonValue(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))
                           << true;
    // The nil UUID is a valid value, so success has to be told by the optional and not by testing
    // the UUID for null.
    QTest::newRow("nil") << QJsonValue(QStringLiteral("00000000-0000-0000-0000-000000000000"))
                         << true;
    // QUuid's own parser takes braces too; here only the bare form with dashes counts.
    QTest::newRow("braces") << QJsonValue(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"))
                            << false;
    QTest::newRow("no dashes") << QJsonValue(QStringLiteral("0F8FAD5BD9CB469FA16570867728950E"))
                               << false;
    // A regular expression ended with $ also matches before a final newline, so that anchor alone
    // would let this row through.
    QTest::newRow("trailing newline")
        << QJsonValue(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E\n")) << false;
    QTest::newRow("number") << QJsonValue(5) << false;
}

void TstJsonRecordFile::uuidsInEitherCaseOnlyInTheLongForm()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, valid);
    // Compares only whether a value came back, not which UUID it holds.
    QCOMPARE(JsonRecordFile::parseUuid(value).has_value(), valid);
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include must
// follow the class because its Q_OBJECT stands in a source file.
QTEST_GUILESS_MAIN(TstJsonRecordFile)
#include "tst_jsonrecordfile.moc"
