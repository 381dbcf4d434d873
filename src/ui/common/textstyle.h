#pragma once

#include <QColor>

class QWidget;

// The few text styles the sheets and the welcome view use, scaled from the widget's own font so
// they follow the desktop's font size. GUI thread.
enum class TextStyle {
    Title,       // large bold heading of a view
    Title3,      // bold sheet title
    Headline,    // bold body text
    Subheadline, // bold, slightly smaller
    Callout,     // slightly smaller than body text
    Caption,     // small secondary text
};

void setTextStyle(QWidget *widget, TextStyle style);
// The fixed-pitch variant of the widget's font (or back to the normal family), same size.
void setMonospaced(QWidget *widget, bool monospaced);
// Secondary text: the palette's placeholder colour.
void setSecondaryColor(QWidget *widget);
void setTextColor(QWidget *widget, const QColor &color);

// The status colours of hints and result lines.
namespace StatusColor {
inline const QColor kGreen(0x1a, 0x8f, 0x3c);
inline const QColor kRed(0xd0, 0x2c, 0x2c);
inline const QColor kOrange(0xc8, 0x6a, 0x00);
} // namespace StatusColor
