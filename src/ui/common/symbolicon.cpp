#include "ui/common/symbolicon.h"

#include "ui/common/moresymbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Every symbol the views name, with the freedesktop name of its icon in the desktop's theme
// (Adwaita has each of them) and whether it has a drawing of its own. A symbol is taken from the
// theme when the theme has it, else drawn; one with neither shows nothing.
struct Symbol
{
    const char *name;
    const char *themeName; // null: always drawn
    bool drawn;
};

constexpr Symbol kSymbols[] = {
    {"archivebox", nullptr, true},
    {"folder", "folder", true},
    {"plus", "list-add", true},
    {"cloud.fill", nullptr, true},
    {"exclamationmark.triangle.fill", nullptr, true},
    {"number", nullptr, true},
    {"pencil", nullptr, true},
    {"questionmark.circle", "help-browser", true},
    {"info.circle", "help-about", false},
    {"gearshape", "preferences-system", true},
    {"arrow.up.arrow.down", "network-transmit-receive", true},
    {"star", "starred", true},
    {"key", "dialog-password", true},
    {"key.horizontal", "dialog-password", true},
    {"globe.europe.africa", "web-browser", true},
    {"link", "insert-link", true},
    {"keyboard", "input-keyboard", true},
    {"lock.shield", "security-high", true},
    {"wrench.and.screwdriver", "applications-engineering", true},
    {"arrow.left.arrow.right", nullptr, true},
    {"arrow.up.arrow.down.circle", nullptr, true},
    {"arrow.up.right.square", nullptr, true},
    {"chevron.right", "go-next", true},
    {"eye.slash", nullptr, true},
    {"info.circle.fill", nullptr, true},
    {"minus", nullptr, true},
    {"person.crop.circle", nullptr, true},
    {"shippingbox", nullptr, true},
    {"chevron.left", "go-previous", true},
    {"chevron.compact.right", nullptr, true},
    {"chevron.down", nullptr, true},
    {"xmark", "window-close", true},
    {"list.bullet", "view-list", false},
    {"square.grid.2x2", "view-grid", false},
    {"list.bullet.indent", "format-indent-more", false},
    {"folder.badge.plus", "folder-new", false},
    {"arrow.up.circle", "go-up", false},
    {"arrow.down.circle", "go-down", false},
    {"trash", "user-trash", false},
    {"arrow.clockwise", "view-refresh", false},
    {"magnifyingglass", "edit-find", false},
    {"exclamationmark.triangle", "dialog-warning", false},
    {"doc", "text-x-generic", true},
    {"archivebox.fill", nullptr, true},
    {"arrow.up.forward.app", nullptr, true},
    {"checkmark", nullptr, true},
    {"checkmark.circle.fill", nullptr, true},
    {"doc.on.clipboard.fill", nullptr, true},
    {"exclamationmark.octagon.fill", nullptr, true},
    {"key.fill", nullptr, true},
    {"lock.fill", nullptr, true},
    {"xmark.circle.fill", nullptr, true},
};

const Symbol *findSymbol(const QString &name)
{
    for (const Symbol &symbol : kSymbols) {
        if (name == QLatin1String(symbol.name))
            return &symbol;
    }
    return nullptr;
}

// Draws one symbol on a 24 × 24 grid, scaled into whatever rectangle is asked for.
class DrawnSymbolEngine final : public QIconEngine
{
public:
    DrawnSymbolEngine(QString symbol, std::optional<QColor> tint)
        : m_symbol(std::move(symbol)), m_tint(std::move(tint))
    {}

    QIconEngine *clone() const override { return new DrawnSymbolEngine(m_symbol, m_tint); }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal side = qMin(rect.width(), rect.height());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2,
                           rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 24.0, side / 24.0);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        draw(*painter, color());
        painter->restore();
    }

private:
    QColor color() const
    {
        if (m_tint)
            return *m_tint;
        QColor text = QGuiApplication::palette().color(QPalette::WindowText);
        text.setAlphaF(0.75);
        return text;
    }

    void draw(QPainter &p, const QColor &color) const
    {
        QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (m_symbol == QLatin1String("archivebox")) {
            p.drawRoundedRect(QRectF(2.5, 4, 19, 5), 1, 1);
            p.drawRoundedRect(QRectF(4, 9, 16, 11), 1, 1);
            p.drawLine(QPointF(9.5, 13), QPointF(14.5, 13));
        } else if (m_symbol == QLatin1String("folder")) {
            QPainterPath path;
            path.moveTo(2.5, 6);
            path.lineTo(9, 6);
            path.lineTo(11, 8);
            path.lineTo(21.5, 8);
            path.lineTo(21.5, 19);
            path.lineTo(2.5, 19);
            path.closeSubpath();
            p.drawPath(path);
        } else if (m_symbol == QLatin1String("chevron.right") ||
                   m_symbol == QLatin1String("chevron.compact.right")) {
            p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(15.5, 12), QPointF(9.5, 18)}));
        } else if (m_symbol == QLatin1String("chevron.left")) {
            p.drawPolyline(QPolygonF({QPointF(14.5, 6), QPointF(8.5, 12), QPointF(14.5, 18)}));
        } else if (m_symbol == QLatin1String("chevron.down")) {
            p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(12, 15.5), QPointF(18, 9.5)}));
        } else if (m_symbol == QLatin1String("xmark")) {
            p.drawLine(QPointF(7, 7), QPointF(17, 17));
            p.drawLine(QPointF(17, 7), QPointF(7, 17));
        } else if (m_symbol == QLatin1String("plus")) {
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
        } else if (m_symbol == QLatin1String("cloud.fill")) {
            QPainterPath cloud;
            cloud.addEllipse(QPointF(7.5, 14.5), 4.5, 4.5);
            cloud.addEllipse(QPointF(12.5, 10.5), 6, 6);
            cloud.addEllipse(QPointF(17, 14.5), 4.5, 4.5);
            cloud.addRect(QRectF(7.5, 12, 9.5, 7));
            cloud.setFillRule(Qt::WindingFill);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(cloud.simplified());
        } else if (m_symbol == QLatin1String("exclamationmark.triangle.fill")) {
            QPainterPath triangle;
            triangle.moveTo(12, 2.5);
            triangle.lineTo(22.5, 20.5);
            triangle.lineTo(1.5, 20.5);
            triangle.closeSubpath();
            p.setBrush(color);
            p.drawPath(triangle);
            QPen mark(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap);
            p.setPen(mark);
            p.drawLine(QPointF(12, 8.5), QPointF(12, 13.5));
            p.drawPoint(QPointF(12, 17.2));
        } else if (m_symbol == QLatin1String("checkmark.circle.fill") ||
                   m_symbol == QLatin1String("xmark.circle.fill") ||
                   m_symbol == QLatin1String("exclamationmark.octagon.fill")) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            if (m_symbol.startsWith(QLatin1String("exclamationmark"))) {
                QPolygonF octagon;
                for (int i = 0; i < 8; ++i) {
                    const double angle = (22.5 + 45 * i) * std::numbers::pi / 180;
                    octagon << QPointF(12 + 10 * std::cos(angle), 12 + 10 * std::sin(angle));
                }
                p.drawPolygon(octagon);
            } else {
                p.drawEllipse(QPointF(12, 12), 10, 10);
            }
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (m_symbol.startsWith(QLatin1String("checkmark"))) {
                p.drawPolyline(
                    QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 8.5)}));
            } else if (m_symbol.startsWith(QLatin1String("xmark"))) {
                p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
                p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
            } else {
                p.drawLine(QPointF(12, 7), QPointF(12, 13));
                p.drawPoint(QPointF(12, 17));
            }
        } else if (m_symbol == QLatin1String("doc")) {
            QPainterPath page;
            page.moveTo(6, 3);
            page.lineTo(14, 3);
            page.lineTo(19, 8);
            page.lineTo(19, 21);
            page.lineTo(6, 21);
            page.closeSubpath();
            p.drawPath(page);
            p.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
        } else if (m_symbol == QLatin1String("questionmark.circle")) {
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            QPainterPath mark;
            mark.moveTo(9, 9.5);
            mark.cubicTo(9, 5.5, 15, 5.5, 15, 9.5);
            mark.cubicTo(15, 12, 12, 12, 12, 14.5);
            p.drawPath(mark);
            p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawPoint(QPointF(12, 17.8));
        } else if (m_symbol == QLatin1String("checkmark")) {
            p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
        } else if (m_symbol == QLatin1String("arrow.up.forward.app")) {
            p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
            p.drawLine(QPointF(9, 15), QPointF(15, 9));
            p.drawPolyline(QPolygonF({QPointF(10, 9), QPointF(15, 9), QPointF(15, 14)}));
        } else if (m_symbol == QLatin1String("key.fill")) {
            p.setBrush(color);
            p.drawEllipse(QPointF(8, 12), 5, 5);
            p.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 12), QPointF(21, 12));
            p.drawLine(QPointF(18, 12), QPointF(18, 16));
            p.drawLine(QPointF(21, 12), QPointF(21, 15));
        } else if (m_symbol == QLatin1String("doc.on.clipboard.fill")) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(4, 4, 16, 18), 2.5, 2.5);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRoundedRect(QRectF(8.5, 2, 7, 4), 1.5, 1.5);
            p.drawRect(QRectF(7.5, 10, 9, 1.6));
            p.drawRect(QRectF(7.5, 14, 9, 1.6));
        } else if (m_symbol == QLatin1String("archivebox.fill")) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(2, 4, 20, 5), 1, 1);
            p.drawRoundedRect(QRectF(3.5, 10, 17, 11), 1.5, 1.5);
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawRoundedRect(QRectF(9, 12.5, 6, 1.8), 0.9, 0.9);
        } else if (m_symbol == QLatin1String("lock.fill")) {
            p.drawRoundedRect(QRectF(8, 3, 8, 10), 4, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(5, 10, 14, 11), 2, 2);
        } else {
            drawMoreSymbol(p, m_symbol, color);
        }
    }

    QString m_symbol;
    std::optional<QColor> m_tint;
};

} // namespace

QIcon symbolIcon(const QString &symbol)
{
    const Symbol *known = findSymbol(symbol);
    if (!known) {
        qWarning("No icon for the symbol \"%s\": add it to ui/common/symbolicon.cpp",
                 qUtf8Printable(symbol));
        return {};
    }
    if (known->themeName) {
        const QString name = QString::fromLatin1(known->themeName);
        // Newer themes ship some actions only in their symbolic form.
        for (const QString &candidate : {name, name + QStringLiteral("-symbolic")}) {
            if (QIcon::hasThemeIcon(candidate))
                return QIcon::fromTheme(candidate);
        }
        if (!known->drawn)
            return QIcon::fromTheme(name);
    }
    return QIcon(new DrawnSymbolEngine(symbol, std::nullopt));
}

QIcon symbolIcon(const QString &symbol, const QColor &tint)
{
    const Symbol *known = findSymbol(symbol);
    if (!known || !known->drawn)
        return symbolIcon(symbol);
    return QIcon(new DrawnSymbolEngine(symbol, tint));
}

QStringList knownSymbols()
{
    QStringList names;
    for (const Symbol &symbol : kSymbols)
        names.append(QString::fromLatin1(symbol.name));
    return names;
}

void selectIconTheme()
{
    const QString shared = QStringLiteral("/usr/share/icons");
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(shared)) {
        paths.append(shared);
        QIcon::setThemeSearchPaths(paths);
    }
    // Icons the desktop's own theme lacks come from Adwaita; bare desktops get Adwaita whole.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString desktop = QIcon::themeName();
    if (desktop.isEmpty() || desktop == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}
