#include "ui/common/symbolicon.h"

#include "ui/common/moresymbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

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
    {"questionmark.circle", "help-browser", false},
    {"info.circle", "help-about", false},
    {"gearshape", "preferences-system", true},
    {"arrow.up.arrow.down", "network-transmit-receive", true},
    {"star", "starred", true},
    {"key", "dialog-password", true},
    {"key.horizontal", "dialog-password", true},
    {"globe.europe.africa", "web-browser", true},
    {"link", "insert-link", true},
    {"command", "input-keyboard", true},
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
    {"doc", "text-x-generic", false},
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
