/*
 * Compares the exact bytes that JsonFileWriter::encode makes of a JSON value, then checks that
 * write replaces a file as a whole or, when it fails, leaves the old one as it was and passes the
 * reason out. The file tests work in a temporary directory and read the result back with QFile,
 * not through the class under test.
 */
#include "core/accounts/account.h"
#include "core/accounts/jsonfilewriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

class TstJsonFileWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesAKnownListByteForByte();
    void escapesWhatJsonNeedsAndKeepsTheRest_data();
    void escapesWhatJsonNeedsAndKeepsTheRest();
    void replacesTheFileWhole();
    void aFailedWriteLeavesTheOldFileWhole();
};

void TstJsonFileWriter::writesAKnownListByteForByte()
{
    const Account work(QStringLiteral("Büro/Work"), QStringLiteral("abc"), QStringLiteral("key"),
                       R2Jurisdiction::Eu,
                       QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    // The ID is given in lower case and written in upper case, and the keys come in alphabetical
    // order.
    const QByteArray expected = "[\n"
                                "  {\n"
                                "    \"accessKeyID\" : \"key\",\n"
                                "    \"accountID\" : \"abc\",\n"
                                "    \"id\" : \"0F8FAD5B-D9CB-469F-A165-70867728950E\",\n"
                                "    \"jurisdiction\" : \"eu\",\n"
                                "    \"name\" : \"B\xc3\xbcro\\/Work\"\n"
                                "  }\n"
                                "]";
    QCOMPARE(JsonFileWriter::encode(QJsonArray{work.toJson()}), expected);
    // An empty array stays on one line, without the line breaks of a filled one.
    QCOMPARE(JsonFileWriter::encode(QJsonArray()), QByteArray("[]"));
}

void TstJsonFileWriter::escapesWhatJsonNeedsAndKeepsTheRest_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("slash") << "photos/2024/" << QByteArray(R"("photos\/2024\/")");
    QTest::newRow("quote and backslash") << "a\"b\\c" << QByteArray(R"("a\"b\\c")");
    QTest::newRow("control characters") << "a\nb\tc\x01" << QByteArray(R"("a\nb\tc\u0001")");
    QTest::newRow("non-ASCII as itself")
        << QStringLiteral("é—😀") << QString(QStringLiteral("\"é—😀\"")).toUtf8();
}

void TstJsonFileWriter::escapesWhatJsonNeedsAndKeepsTheRest()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    QCOMPARE(JsonFileWriter::encode(text), encoded);
    // Any JSON reader takes the written form back.
    const QByteArray wrapped = "[" + encoded + "]";
    QCOMPARE(QJsonDocument::fromJson(wrapped).array().at(0).toString(), text);
}

void TstJsonFileWriter::replacesTheFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    // Longer than the second version, so bytes left over from it would show at the end of the
    // file.
    QVERIFY(JsonFileWriter::write(path, QJsonArray{QStringLiteral("a long first version")}));
    QVERIFY(JsonFileWriter::write(path, QJsonArray{QStringLiteral("b")}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[\n  \"b\"\n]"));
}

void TstJsonFileWriter::aFailedWriteLeavesTheOldFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.json"));
    QVERIFY(JsonFileWriter::write(path, QJsonArray{QStringLiteral("old")}));
    const QByteArray before = JsonFileWriter::encode(QJsonArray{QStringLiteral("old")});

    // The disk refuses the new bytes half-way (a file size limit binds root too), as a full disk
    // or a crash would leave the temporary file short.
    rlimit saved{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without special rights. 16
    // bytes are far too few for the 4096 letters below.
    small.rlim_cur = 16;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString reason;
    const bool written =
        JsonFileWriter::write(path, QJsonArray{QString(4096, QLatin1Char('n'))}, &reason);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are both restored before the checks, because a failing QVERIFY returns at
    // once and would leave them in force for the rest of the process.
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QCOMPARE(reason, QStringLiteral("File too large"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // No temporary file may stay behind beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.json")});
}

QTEST_GUILESS_MAIN(TstJsonFileWriter)
#include "tst_jsonfilewriter.moc"
