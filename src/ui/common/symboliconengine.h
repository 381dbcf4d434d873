#pragma once

#include "ui/model/symbol.h"

#include <QColor>
#include <QIconEngine>

#include <optional>

// Draws one of the application's symbols: its SVG line drawing from the resources, rendered at
// the device pixels asked for and tinted per mode. Normal and active: the tint, else the
// application palette's text colour; disabled: that colour, plainly fainter; selected: the
// palette's highlighted text. Pixmaps are cached by symbol, size and colour, so a palette change
// draws anew. GUI thread.
class SymbolIconEngine final : public QIconEngine
{
public:
    SymbolIconEngine(Symbol symbol, std::optional<QColor> tint);

    QIconEngine *clone() const override;
    QString key() const override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;

    // The colour the symbol is drawn in for `mode`.
    QColor color(QIcon::Mode mode) const;
    // The symbol's SVG file in the resources (":/symbols/archivebox.svg").
    static QString resource(Symbol symbol);

private:
    Symbol m_symbol;
    std::optional<QColor> m_tint;
};
