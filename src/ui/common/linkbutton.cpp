#include "ui/common/linkbutton.h"

LinkButton::LinkButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, colours.color(QPalette::Link));
    setPalette(colours);
    // No padding or frame of a push button: it reads as text.
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; color: palette(link); }"
                                 "QPushButton:hover { text-decoration: underline; }"));
}
