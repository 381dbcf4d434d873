/*
 * Turns a symbol into a tinted pixmap on demand. paint() works out the device pixels and calls
 * pixmap(), which asks color() for the mode's colour and looks in the shared QPixmapCache; on a
 * miss, render() reads the SVG named by resource() and recolours it. The engine itself holds just
 * the symbol and the optional tint, so a clone needs nothing more.
 */
#include "ui/common/symboliconengine.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>

using namespace Qt::StringLiterals;

namespace {

// Maps each symbol to the base name of its SVG file, which has to match the name in the resources
// exactly. With no default case the compiler can warn about an enumerator that is not handled; a
// value outside the list falls through to an empty name.
QString fileName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::ArchiveBox:
        return u"archivebox"_s;
    case Symbol::ArrowClockwise:
        return u"arrow.clockwise"_s;
    case Symbol::ArrowDownCircle:
        return u"arrow.down.circle"_s;
    case Symbol::ArrowLeftArrowRight:
        return u"arrow.left.arrow.right"_s;
    case Symbol::ArrowUpArrowDown:
        return u"arrow.up.arrow.down"_s;
    case Symbol::ArrowUpArrowDownCircle:
        return u"arrow.up.arrow.down.circle"_s;
    case Symbol::ArrowUpCircle:
        return u"arrow.up.circle"_s;
    case Symbol::ArrowUpRightSquare:
        return u"arrow.up.right.square"_s;
    case Symbol::Checkmark:
        return u"checkmark"_s;
    case Symbol::CheckmarkCircle:
        return u"checkmark.circle"_s;
    case Symbol::ChevronLeft:
        return u"chevron.left"_s;
    case Symbol::ChevronRight:
        return u"chevron.right"_s;
    case Symbol::Clipboard:
        return u"clipboard"_s;
    case Symbol::Cloud:
        return u"cloud"_s;
    case Symbol::Command:
        return u"command"_s;
    case Symbol::Doc:
        return u"doc"_s;
    case Symbol::ExclamationmarkCircle:
        return u"exclamationmark.circle"_s;
    case Symbol::ExclamationmarkOctagon:
        return u"exclamationmark.octagon"_s;
    case Symbol::ExclamationmarkTriangle:
        return u"exclamationmark.triangle"_s;
    case Symbol::EyeSlash:
        return u"eye.slash"_s;
    case Symbol::Folder:
        return u"folder"_s;
    case Symbol::FolderBadgePlus:
        return u"folder.badge.plus"_s;
    case Symbol::Gearshape:
        return u"gearshape"_s;
    case Symbol::Globe:
        return u"globe"_s;
    case Symbol::InfoCircle:
        return u"info.circle"_s;
    case Symbol::Key:
        return u"key"_s;
    case Symbol::KeyHorizontal:
        return u"key.horizontal"_s;
    case Symbol::Link:
        return u"link"_s;
    case Symbol::ListBullet:
        return u"list.bullet"_s;
    case Symbol::ListBulletIndent:
        return u"list.bullet.indent"_s;
    case Symbol::Lock:
        return u"lock"_s;
    case Symbol::LockShield:
        return u"lock.shield"_s;
    case Symbol::MagnifyingGlass:
        return u"magnifyingglass"_s;
    case Symbol::Minus:
        return u"minus"_s;
    case Symbol::Number:
        return u"number"_s;
    case Symbol::Pencil:
        return u"pencil"_s;
    case Symbol::PersonCropCircle:
        return u"person.crop.circle"_s;
    case Symbol::Plus:
        return u"plus"_s;
    case Symbol::QuestionmarkCircle:
        return u"questionmark.circle"_s;
    case Symbol::ShippingBox:
        return u"shippingbox"_s;
    case Symbol::SlashCircle:
        return u"slash.circle"_s;
    case Symbol::SquareGrid2x2:
        return u"square.grid.2x2"_s;
    case Symbol::Star:
        return u"star"_s;
    case Symbol::Trash:
        return u"trash"_s;
    case Symbol::WrenchAndScrewdriver:
        return u"wrench.and.screwdriver"_s;
    case Symbol::XMark:
        return u"xmark"_s;
    case Symbol::XMarkCircle:
        return u"xmark.circle"_s;
    }
    return {};
}

// How much of the normal colour a disabled symbol keeps: faint enough that an enabled button
// beside a disabled one reads as the live one at a glance.
constexpr qreal kDisabledOpacity = 0.35;

// The SVG rendered at `side` device pixels (the image plugin draws vector art at any size, so
// nothing is scaled up from a small bitmap), its strokes filled with `color`.
QPixmap render(Symbol symbol, int side, const QColor &color)
{
    // The size is set before reading, so the SVG is rasterised at that size.
    QImageReader reader(SymbolIconEngine::resource(symbol));
    reader.setScaledSize(QSize(side, side));
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed read gives a null image, which stays null through the conversion. Returning here
    // keeps the painter from being opened on it.
    if (image.isNull())
        return {};
    QPainter painter(&image);
    // SourceIn keeps the drawing's coverage and takes the colour from the fill, so the SVG's own
    // colours do not matter. The alphas multiply: an edge pixel at 0.5 filled with a colour at
    // 0.35 ends at 0.175.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    // The painter has to let go of the image before it is moved into the pixmap.
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

} // namespace

SymbolIconEngine::SymbolIconEngine(Symbol symbol, std::optional<QColor> tint)
    : m_symbol(symbol), m_tint(std::move(tint))
{}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_symbol, m_tint);
}

QString SymbolIconEngine::resource(Symbol symbol)
{
    return u":/symbols/"_s + fileName(symbol) + u".svg"_s;
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("SymbolIconEngine");
}

// Symbols are square, so the shorter side decides: 32 × 20 gives 20 × 20. Mode and state make no
// difference.
QSize SymbolIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = qMin(size.width(), size.height());
    return {side, side};
}

// Takes `size` as device pixels and returns a square pixmap from the cache, rendering it on a
// miss. An empty size gives a null pixmap without touching the cache.
QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const int side = actualSize(size, mode, state).width();
    if (side <= 0)
        return {};
    const QColor tint = color(mode);
    // The key holds everything that affects the pixels. The colour goes in as eight hex digits
    // with alpha first, so symbol value 3 at 32 pixels in opaque red ends in "3-32-ffff0000", and
    // its disabled form in "3-32-59ff0000". The state is left out because it changes nothing.
    const QString cacheKey = QStringLiteral("cairnbox-symbol-%1-%2-%3")
                                 .arg(int(m_symbol))
                                 .arg(side)
                                 .arg(tint.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    if (!QPixmapCache::find(cacheKey, &pixmap)) {
        pixmap = render(m_symbol, side, tint);
        QPixmapCache::insert(cacheKey, pixmap);
    }
    return pixmap;
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                             QIcon::State state)
{
    // Rendering at device pixels keeps the lines sharp: a 24 × 24 rect at ratio 2 asks for 48
    // pixels, which are then drawn into a 24-unit square. A painter without a device counts as
    // ratio 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = qMin(rect.width(), rect.height());
    QPixmap drawn = pixmap(QSize(side, side) * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    // Centres the square in the rect: 30 × 20 gives a side of 20, moved 5 to the right.
    const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                       side, side);
    painter->drawPixmap(square, drawn);
}

// Reads the application palette on every call, so a palette change shows at the next drawing.
// Selected is decided first and ignores the tint, to stay readable on the highlight.
QColor SymbolIconEngine::color(QIcon::Mode mode) const
{
    const QPalette palette = QGuiApplication::palette();
    if (mode == QIcon::Selected)
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    QColor normal = m_tint.value_or(palette.color(QPalette::Active, QPalette::WindowText));
    // Scales the alpha already there instead of replacing it, so a tint at 0.8 fades to 0.28.
    if (mode == QIcon::Disabled)
        normal.setAlphaF(normal.alphaF() * kDisabledOpacity);
    return normal;
}
