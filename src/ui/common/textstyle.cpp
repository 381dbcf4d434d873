/*
 * Changes a widget's font or palette in place. setTextStyle starts from the application's font for
 * the widget, so repeated calls do not compound the scaling, but it also resets the family: call
 * it before setMonospaced, which keeps the size and weight it finds.
 */
#include "ui/common/textstyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

void setTextStyle(QWidget *widget, TextStyle style)
{
    QFont font = QApplication::font(widget);
    // A font sized in pixels reports -1 points, so 10 is used instead. With base 10, Title gets 20
    // and Title3 gets 12.5.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    switch (style) {
    case TextStyle::Title:
        font.setPointSizeF(base * 2.0);
        font.setBold(true);
        break;
    case TextStyle::Title3:
        font.setPointSizeF(base * 1.25);
        font.setBold(true);
        break;
    case TextStyle::Headline:
        font.setBold(true);
        break;
    case TextStyle::Subheadline:
        font.setPointSizeF(base * 0.92);
        font.setBold(true);
        break;
    case TextStyle::Callout:
        font.setPointSizeF(base * 0.95);
        break;
    case TextStyle::Caption:
        font.setPointSizeF(base * 0.85);
        break;
    }
    widget->setFont(font);
}

void setMonospaced(QWidget *widget, bool monospaced)
{
    // The widget keeps its size and weight; only the family changes.
    const QFont current = widget->font();
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                            : QApplication::font(widget);
    font.setPointSizeF(current.pointSizeF());
    font.setBold(current.bold());
    widget->setFont(font);
}

void setSecondaryColor(QWidget *widget)
{
    QPalette palette = widget->palette();
    // Labels draw with WindowText and text fields with Text, so both roles are set to suit either
    // kind of widget.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
    widget->setPalette(palette);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
