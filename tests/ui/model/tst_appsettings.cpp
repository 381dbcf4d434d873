/*
 * Checks what AppSettings does with a settings file that it can't read, or that a rewrite would
 * damage. Both tests put raw bytes or an odd file at the settings path, read and write through
 * AppSettings, and then look at what lies beside the file. init gives each data row an empty
 * folder, so a set-aside copy found later comes from that row. The helpers go round QSettings and
 * see the bytes on disk.
 */
#include "core/userfile.h"
#include "support/oddfile.h"
#include "ui/model/appsettings.h"
#include "ui/support/uitesthome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QString kLimitKey = QStringLiteral("maxConcurrentTransfers");
const QString kThresholdKey = QStringLiteral("multipartThresholdMB");

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Cairnbox");
}

QString confPath()
{
    return folder() + QStringLiteral("/Cairnbox.conf");
}

// Replaces the whole file. A check that fails here returns from this helper alone: the test is
// marked failed, but its next line still runs.
void writeRaw(const QByteArray &bytes)
{
    QFile file(confPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readRaw(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the settings folder holds besides the settings file, set aside.
QStringList aside()
{
    // System is needed for names that are no regular file or folder, such as a FIFO or a link to a
    // device; AllEntries alone would leave them out.
    return QDir(folder()).entryList({QStringLiteral("Cairnbox.conf.unreadable-*")},
                                    QDir::AllEntries | QDir::System);
}

} // namespace

class TstAppSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void aFileThatIsNoPlainFileHoldsNoSettingsAndIsKeptAside_data();
    void aFileThatIsNoPlainFileHoldsNoSettingsAndIsKeptAside();
    void aFileQSettingsWouldNotWriteBackWholeIsKeptAsideFirst_data();
    void aFileQSettingsWouldNotWriteBackWholeIsKeptAsideFirst();

private:
    std::unique_ptr<UiTestHome> m_home;
};

void TstAppSettings::initTestCase()
{
    m_home = std::make_unique<UiTestHome>();
}

void TstAppSettings::init()
{
    // Not through QSettings: the last test may have left a FIFO there.
    QDir(folder()).removeRecursively();
    QVERIFY(QDir().mkpath(folder()));
}

void TstAppSettings::aFileThatIsNoPlainFileHoldsNoSettingsAndIsKeptAside_data()
{
    QTest::addColumn<std::optional<OddFile::Kind>>("kind");
    QTest::newRow("link to a zero device") << std::optional(OddFile::Kind::LinkToZeroDevice);
    QTest::newRow("FIFO") << std::optional(OddFile::Kind::Fifo);
    // No kind means a plain file that is merely too large.
    QTest::newRow("one byte over 16 MiB") << std::optional<OddFile::Kind>();
}

void TstAppSettings::aFileThatIsNoPlainFileHoldsNoSettingsAndIsKeptAside()
{
    QFETCH(std::optional<OddFile::Kind>, kind);
    std::optional<OddFile> odd;
    if (kind) {
        odd.emplace(*kind, confPath());
        if (!odd->isMade())
            QSKIP(qPrintable(odd->failure()));
    } else {
        // Settings QSettings would read, padded with blank lines past the limit.
        QByteArray bytes = "[General]\nmaxConcurrentTransfers=2\n";
        // The text is 35 bytes long, so kMaxSize - 34 newlines bring the file to kMaxSize + 1.
        bytes += QByteArray(UserFile::kMaxSize + 1 - bytes.size(), '\n');
        writeRaw(bytes);
    }

    QCOMPARE(AppSettings::integer(kLimitKey), std::nullopt);
    AppSettings::setString(kThresholdKey, QStringLiteral("300"));

    QCOMPARE(aside().size(), 1);
    // An empty kind equals no value, so a symlink is expected in the first row alone: there the
    // link itself was moved, not what it points to.
    QCOMPARE(QFileInfo(folder() + u'/' + aside().first()).isSymLink(),
             kind == OddFile::Kind::LinkToZeroDevice);
    QCOMPARE(AppSettings::string(kThresholdKey), QStringLiteral("300"));
    // In the oversized row the old file holds a limit of 2, which must not come over into the new
    // one.
    QCOMPARE(AppSettings::integer(kLimitKey), std::nullopt);
    if (odd)
        QVERIFY(!odd->releasedAReader());
}

void TstAppSettings::aFileQSettingsWouldNotWriteBackWholeIsKeptAsideFirst_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");
    // Byte E9 followed by a newline is not valid UTF-8, so the value can't be read as such and
    // written back unchanged.
    QTest::newRow("a Latin-1 value")
        << QByteArray("[General]\ndownloadFolder=/home/caf\xe9\nmaxConcurrentTransfers=2\n")
        << true;
    QTest::newRow("a line without a value")
        << QByteArray("[General]\nmaxConcurrentTransfers=2\nthis line is broken\n") << true;
    QTest::newRow("a comment") << QByteArray("; set by hand\n[General]\nmaxConcurrentTransfers=2\n")
                               << true;
    QTest::newRow("a section QSettings finds malformed")
        << QByteArray("[General\nmaxConcurrentTransfers=2\n") << true;
    // A value carried over a line end by a backslash is ordinary INI output and loses nothing in a
    // rewrite.
    QTest::newRow("what QSettings writes")
        << QByteArray(
               "[General]\ndownloadFolder=/srv/long \\\n  name\nmaxConcurrentTransfers=2\n\n")
        << false;
}

void TstAppSettings::aFileQSettingsWouldNotWriteBackWholeIsKeptAsideFirst()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);
    // The file checked is the one QSettings keeps for the application.
    QCOMPARE(QSettings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox")).fileName(),
             confPath());
    writeRaw(content);
    QCOMPARE(AppSettings::integer(kLimitKey), 2);
    // Reading alone moves nothing; the copy is made on a write.
    QVERIFY(aside().isEmpty());

    AppSettings::setString(kThresholdKey, QStringLiteral("300"));
    // The second write finds the file the first one wrote, so it must not add another copy.
    AppSettings::setString(kThresholdKey, QStringLiteral("350"));

    // Set aside once, byte for byte; what was read goes on in the new file.
    QCOMPARE(aside().size(), keptAside ? 1 : 0);
    if (keptAside)
        QCOMPARE(readRaw(folder() + u'/' + aside().first()), content);
    QCOMPARE(AppSettings::integer(kLimitKey), 2);
    QCOMPARE(AppSettings::integer(kThresholdKey), 350);
}

QTEST_GUILESS_MAIN(TstAppSettings)
#include "tst_appsettings.moc"
