/*
 * Follows a JsonRecordFile through reading and writing one path, and checks which UUID spellings
 * its parser takes. read() gives no value both for a missing file and for one whose content is not
 * a JSON array, and leaves the disk alone. The difference shows at the next write() on the same
 * object: bad content is first kept under another name, while a missing file is just created. The
 * file tests therefore read before they write, and count the files in the directory after each
 * step.
 */
#include "core/accounts/jsonrecordfile.h"

#include <QDir>
#include <QFile>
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
    void uuidsInEitherCaseOnlyInTheLongForm_data();
    void uuidsInEitherCaseOnlyInTheLongForm();

private:
    // These helpers take the path as an argument because each test makes its own temporary
    // directory.
    static void writeRaw(const QString &path, const QByteArray &bytes);
    static QByteArray readRaw(const QString &path);
};

void TstJsonRecordFile::writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TstJsonRecordFile::readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TstJsonRecordFile::readsAnArray()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    // The slash is written escaped, the form JsonFileWriter produces; reading has to give back a
    // plain "b/c".
    writeRaw(path, R"([{"a":"b\/c"}])");
    JsonRecordFile file(path);
    const std::optional<QJsonArray> records = file.read();
    // Checked first because the next line dereferences the optional.
    QVERIFY(records);
    QCOMPARE(records->at(0)[QStringLiteral("a")].toString(), QStringLiteral("b/c"));
}

void TstJsonRecordFile::aBadFileIsKeptAsideBeforeTheFirstWrite_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray(R"([{"accessKeyID" : "k", "acc)");
    // This row parses without error; it is refused because its root is an object and not an array.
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
    // For the "empty" row the byte comparison above would also pass with the file gone, as
    // readRaw() gives empty bytes for that too. The count shows that the file is still there.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    QVERIFY(file.write(QJsonArray{QStringLiteral("new")}));
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("list.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The ending must be eight digits, a dash and six digits, with nothing after them.
    QVERIFY(QRegularExpression(QStringLiteral("^list\\.json\\.unreadable-\\d{8}-\\d{6}$"))
                .match(aside.first())
                .hasMatch());
    QCOMPARE(readRaw(dir.filePath(aside.first())), content);
    // The new file holds just the new array; nothing from the unreadable content is carried over.
    QCOMPARE(readRaw(path), QByteArray("[\n  \"new\"\n]"));

    // Only the first write moves the file aside.
    QVERIFY(file.write(QJsonArray{QStringLiteral("newer")}));
    // The two are list.json and the kept copy. Moving the first good version aside under a new
    // name would make three.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void TstJsonRecordFile::aMissingFileIsSimplyWritten()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    JsonRecordFile file(path);
    QCOMPARE(file.read(), std::nullopt);
    QVERIFY(!QFile::exists(path));
    QVERIFY(file.write(QJsonArray()));
    // There was nothing to keep, so no second file appears.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.json")});
}

void TstJsonRecordFile::uuidsInEitherCaseOnlyInTheLongForm_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("upper") << QJsonValue(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"))
                           << true;
    QTest::newRow("lower") << QJsonValue(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))
                           << true;
    // The nil UUID has a valid form. Returning an optional keeps it apart from a failed parse,
    // which QUuid::fromString() reports with this same value.
    QTest::newRow("nil") << QJsonValue(QStringLiteral("00000000-0000-0000-0000-000000000000"))
                         << true;
    // QUuid::fromString() accepts braces, so the parser has to be stricter than that call to
    // refuse them.
    QTest::newRow("braces") << QJsonValue(QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"))
                            << false;
    QTest::newRow("no dashes") << QJsonValue(QStringLiteral("0F8FAD5BD9CB469FA16570867728950E"))
                               << false;
    // In a regular expression "$" also matches before a final newline, so a check built on it
    // would let this text through.
    QTest::newRow("trailing newline")
        << QJsonValue(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E\n")) << false;
    // A value that is not a string gives no UUID instead of being converted.
    QTest::newRow("number") << QJsonValue(5) << false;
}

void TstJsonRecordFile::uuidsInEitherCaseOnlyInTheLongForm()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, valid);
    QCOMPARE(JsonRecordFile::parseUuid(value).has_value(), valid);
}

QTEST_GUILESS_MAIN(TstJsonRecordFile)
#include "tst_jsonrecordfile.moc"
