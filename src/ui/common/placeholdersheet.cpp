/*
 * Stacks a placeholder view over a Cancel button in a window-modal dialog of fixed width; the
 * button's rejected() signal leads to reject(), which closes it.
 */
#include "ui/common/placeholdersheet.h"

#include "ui/common/placeholderview.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
// Less the 20-pixel margins this leaves 420, enough for the placeholder view's 340-pixel
// description.
constexpr int kSheetWidth = 460;
}

PlaceholderSheet::PlaceholderSheet(const QString &symbol, const QString &title,
                                   const QString &description, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kSheetWidth);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(new PlaceholderView(symbol, title, description, {}, this));
    layout->addWidget(buttons);
}
