/*
 * Gives a sheet its modality, margins and fixed-size behaviour, and makes its buttons. install()
 * runs once per dialog, before the dialog has any layout; callers then fill the returned column.
 */
#include "ui/common/sheetframe.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace SheetFrame {

namespace {
constexpr int kMargin = 20;
}

QVBoxLayout *install(QDialog *dialog, int width)
{
    dialog->setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // Fixed size: the dialog is the content's width plus the margins, and its height follows
    // whatever rows are shown.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *content = new QWidget(dialog);
    // The margins come off here: a width of 460 gives a content column of 420.
    content->setFixedWidth(width - 2 * kMargin);
    outer->addWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Buttons in a dialog are auto-default by themselves, so without this Return would press
    // whichever one has the focus.
    button->setAutoDefault(false);
    return button;
}

QPushButton *defaultButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(true);
    return button;
}

} // namespace SheetFrame
