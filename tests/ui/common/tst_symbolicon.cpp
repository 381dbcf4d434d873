#include "core/s3/s3object.h"
#include "ui/common/fileicon.h"
#include "ui/common/symbolicon.h"
#include "ui/common/symboliconengine.h"
#include "ui/model/browseritem.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSet>
#include <QTest>

namespace {

// The pixels alone, whatever the pixmap's device pixel ratio.
QImage imageOf(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

// The share of the pixels the icon covers: nothing, or a thin outline of a shape, reads as a
// broken icon.
double coverage(const QImage &image)
{
    if (image.isNull())
        return 0;
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    }
    return double(covered) / (image.width() * image.height());
}

// Equal but for the rounding of partly transparent pixels.
bool sameColor(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 &&
           qAbs(a.blue() - b.blue()) <= 3;
}

// The most opaque pixel: the colour the strokes are drawn in.
QColor strokeColor(const QImage &image)
{
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(strongest))
                strongest = image.pixel(x, y);
        }
    }
    return QColor::fromRgba(strongest);
}

QString nameOf(Symbol symbol)
{
    return QFileInfo(SymbolIconEngine::resource(symbol)).completeBaseName();
}

} // namespace

class TstSymbolIcon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everySymbolDrawsInItsColour_data();
    void everySymbolDrawsInItsColour();
    void everyDrawingInTheResourcesIsASymbol();
    void modesHaveTheirOwnColours();
    void aPaletteChangeRedraws();
    void sharpAtTwiceTheDevicePixels();
    void fileKindIconsStayTheThemes();
};

void TstSymbolIcon::initTestCase()
{
    // With a full-colour theme at hand, which the symbols must not take from.
    selectIconTheme();
    QCOMPARE(QIcon::themeName(), QStringLiteral("Adwaita"));
    QVERIFY(QIcon::hasThemeIcon(QStringLiteral("user-trash")));
}

void TstSymbolIcon::cleanup()
{
    QApplication::setPalette(QPalette());
}

void TstSymbolIcon::everySymbolDrawsInItsColour_data()
{
    QTest::addColumn<Symbol>("symbol");
    for (const Symbol symbol : allSymbols())
        QTest::newRow(qPrintable(nameOf(symbol))) << symbol;
}

void TstSymbolIcon::everySymbolDrawsInItsColour()
{
    QFETCH(Symbol, symbol);
    QPalette palette;
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x40, 0x60));
    QApplication::setPalette(palette);
    const QColor tint(0xff, 0x95, 0x00);
    for (const auto &[icon, color] : {std::pair{symbolIcon(symbol), QColor(0x20, 0x40, 0x60)},
                                      std::pair{symbolIcon(symbol, tint), tint}}) {
        QVERIFY(!icon.isNull());
        for (const int side : {16, 48}) {
            const QImage image = imageOf(icon.pixmap(QSize(side, side), 1.0));
            QCOMPARE(image.size(), QSize(side, side));
            const double covered = coverage(image);
            QVERIFY2(
                covered > 0.04,
                qPrintable(QStringLiteral("%1 px covers %2 of its square").arg(side).arg(covered)));
            // Strokes only, in one colour: a full-colour or filled drawing shows here.
            QVERIFY2(covered < 0.5, qPrintable(QString::number(covered)));
            const QColor stroke = strokeColor(image);
            QVERIFY2(sameColor(stroke, color), qPrintable(stroke.name()));
            // Full strength where a stroke is wide enough to cover whole pixels.
            if (side == 48)
                QCOMPARE(stroke.alpha(), 255);
        }
    }
}

void TstSymbolIcon::everyDrawingInTheResourcesIsASymbol()
{
    // A drawing no symbol names, or a symbol past the count, would show here.
    QSet<QString> named;
    for (const Symbol symbol : allSymbols())
        named.insert(nameOf(symbol) + QStringLiteral(".svg"));
    QCOMPARE(named.size(), kSymbolCount);
    const QStringList files = QDir(QStringLiteral(":/symbols")).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(files.begin(), files.end()), named);
}

void TstSymbolIcon::modesHaveTheirOwnColours()
{
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    QApplication::setPalette(palette);
    for (const QIcon &icon :
         {symbolIcon(Symbol::ChevronLeft), symbolIcon(Symbol::Trash, Qt::red)}) {
        const QImage normal = imageOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal));
        const QImage disabled = imageOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled));
        const QImage selected = imageOf(icon.pixmap(QSize(24, 24), 1.0, QIcon::Selected));
        // The same shape, plainly fainter: at most half as strong where it is strongest.
        QVERIFY(coverage(disabled) > 0);
        QVERIFY(sameColor(strokeColor(disabled), strokeColor(normal)));
        QVERIFY2(strokeColor(disabled).alpha() * 2 < strokeColor(normal).alpha(),
                 qPrintable(QString::number(strokeColor(disabled).alpha())));
        // In a selected row, the highlight's own text colour.
        QVERIFY(sameColor(strokeColor(selected), Qt::white));
    }
}

void TstSymbolIcon::aPaletteChangeRedraws()
{
    const QIcon icon = symbolIcon(Symbol::Folder);
    for (const QColor &text : {QColor(Qt::black), QColor(0xe0, 0xe0, 0xe0), QColor(Qt::black)}) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        QVERIFY(sameColor(strokeColor(imageOf(icon.pixmap(QSize(20, 20), 1.0))), text));
    }
}

void TstSymbolIcon::sharpAtTwiceTheDevicePixels()
{
    // At a device pixel ratio of 2 the drawing is made at 32 device pixels, not scaled up from 16,
    // whether asked for as a pixmap or painted into a high-density one (as delegates do).
    const QIcon icon = symbolIcon(Symbol::Gearshape);
    const QImage sharp = imageOf(icon.pixmap(QSize(32, 32), 1.0));
    const QPixmap asked = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(asked.devicePixelRatio(), 2.0);
    QCOMPARE(imageOf(asked), sharp);

    QPixmap canvas(QSize(32, 32));
    canvas.setDevicePixelRatio(2.0);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    QCOMPARE(imageOf(canvas), sharp);
    const QImage blurred = imageOf(icon.pixmap(QSize(16, 16), 1.0))
                               .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(imageOf(canvas) != blurred);
}

void TstSymbolIcon::fileKindIconsStayTheThemes()
{
    QCOMPARE(fileIcon(BrowserItem::folder(QStringLiteral("photos/"))).name(),
             QStringLiteral("folder"));
    S3Object notes;
    notes.key = QStringLiteral("notes.txt");
    const QIcon text = fileIcon(BrowserItem::file(notes));
    // The theme's icon of the type (or its family), not a symbol of ours.
    QVERIFY(!text.name().isEmpty());
}

QTEST_MAIN(TstSymbolIcon)
#include "tst_symbolicon.moc"
