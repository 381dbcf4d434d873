#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame every sheet shares: a window-modal dialog exactly `width` pixels wide (a content
// column of width - 40 inside 20 px margins), its height following the content. GUI thread.
namespace SheetFrame {

// Sets up `dialog` and returns the content column's layout (no spacing of its own: callers add
// the gaps).
QVBoxLayout *install(QDialog *dialog, int width);
// A push button that Return never presses unless it is made the default.
QPushButton *button(const QString &text, QWidget *parent);
// The confirming button: Return presses it while it is enabled.
QPushButton *defaultButton(const QString &text, QWidget *parent);

} // namespace SheetFrame
