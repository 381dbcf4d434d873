#include "ui/common/symbolicon.h"
#include "ui/model/helptopic.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace {

// Where a symbol name is written in the sources, as "path:line".
struct Use
{
    QString symbol;
    QString place;
};

// The symbol names written as the first argument of the calls that take one.
QList<Use> symbolsInSources()
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:symbolIcon|PlaceholderView)\\s*\\(\\s*"
        "(?:QStringLiteral\\s*\\(\\s*|QLatin1String\\s*\\(\\s*|QString::fromLatin1\\s*\\(\\s*|u)?"
        "\"([^\"]+)\""));
    const QString root = QStringLiteral(CAIRNBOX_UI_SOURCE_DIR);
    QList<Use> uses;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        QRegularExpressionMatchIterator matches = call.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const int line = int(text.left(match.capturedStart(1)).count(QLatin1Char('\n'))) + 1;
            uses.append({match.captured(1), QStringLiteral("src/ui/%1:%2")
                                                .arg(QDir(root).relativeFilePath(file.fileName()))
                                                .arg(line)});
        }
    }
    return uses;
}

// The share of the pixels the icon covers, drawn at `side` pixels: nothing, or a thin outline
// of a shape, reads as a broken icon.
double coverage(const QIcon &icon, int side)
{
    const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return 0;
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    }
    return double(covered) / (image.width() * image.height());
}

} // namespace

class TstSymbolIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everySymbolHasAnIcon_data();
    void everySymbolHasAnIcon();
    void theDesktopThemeComesFirst();
};

void TstSymbolIcon::initTestCase()
{
    selectIconTheme();
    QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));
}

void TstSymbolIcon::everySymbolHasAnIcon_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("place");
    const QList<Use> uses = symbolsInSources();
    // The scan must see the sidebar's symbols, or it reads nothing at all.
    QVERIFY(std::any_of(uses.begin(), uses.end(),
                        [](const Use &use) { return use.symbol == QStringLiteral("archivebox"); }));
    for (const Use &use : uses)
        QTest::addRow("%s at %s", qPrintable(use.symbol), qPrintable(use.place))
            << use.symbol << use.place;
    for (const HelpTopic topic : allHelpTopics())
        QTest::addRow("%s of help topic %s", qPrintable(symbol(topic)), qPrintable(rawValue(topic)))
            << symbol(topic) << QStringLiteral("the help topic ") + rawValue(topic);
    for (const QString &known : knownSymbols())
        QTest::addRow("%s in the table", qPrintable(known))
            << known << QStringLiteral("the table of src/ui/common/symbolicon.cpp");
}

void TstSymbolIcon::everySymbolHasAnIcon()
{
    QFETCH(QString, symbol);
    QFETCH(QString, place);
    QVERIFY2(knownSymbols().contains(symbol),
             qPrintable(QStringLiteral("The symbol \"%1\" named at %2 has no icon: add it to the "
                                       "table in src/ui/common/symbolicon.cpp")
                            .arg(symbol, place)));
    for (const QIcon &icon : {symbolIcon(symbol), symbolIcon(symbol, Qt::red)}) {
        QVERIFY(!icon.isNull());
        for (const int side : {16, 48}) {
            const double covered = coverage(icon, side);
            QVERIFY2(covered > 0.04,
                     qPrintable(QStringLiteral("\"%1\" at %2 px covers %3 of its square")
                                    .arg(symbol)
                                    .arg(side)
                                    .arg(covered)));
        }
    }
}

void TstSymbolIcon::theDesktopThemeComesFirst()
{
    // A symbol the theme has is the theme's; one it lacks is drawn.
    QCOMPARE(symbolIcon(QStringLiteral("plus")).name(), QStringLiteral("list-add"));
    QCOMPARE(symbolIcon(QStringLiteral("archivebox")).name(), QString());
    QVERIFY(!symbolIcon(QStringLiteral("archivebox")).isNull());
    // An unknown symbol shows nothing rather than a shape that reads as a broken icon.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no\\.such\\.symbol")));
    QVERIFY(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
}

QTEST_MAIN(TstSymbolIcon)
#include "tst_symbolicon.moc"
