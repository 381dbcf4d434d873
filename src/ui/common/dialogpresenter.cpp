#include "ui/common/dialogpresenter.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// GNOME's colour for destructive actions; readable on light and dark buttons alike.
constexpr QColor kDestructiveText(0xc0, 0x1c, 0x28);

// A message box sizes itself to its first line, squeezing the explanation under it into a narrow
// column; a spacer across its grid keeps it at a sensible width. Added last: setting the icon or
// the informative text rebuilds the grid.
void keepWide(QMessageBox *box)
{
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(MessageBoxPresenter::kMinimumWidth, 0, QSizePolicy::Fixed,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Styles that draw button text in the palette's colour show the button as destructive.
void markDestructive(QPushButton *button)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, kDestructiveText);
    button->setPalette(palette);
}

QMessageBox *makeBox(QWidget *parent, const QString &windowTitle, const QString &text)
{
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->setWindowTitle(windowTitle);
    // Bucket names and server messages are outside text: never let Qt guess rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

DialogPresenter::Close closer(QMessageBox *box)
{
    return [guarded = QPointer<QMessageBox>(box)] {
        if (guarded)
            guarded->done(QMessageBox::Cancel);
    };
}

} // namespace

DialogPresenter::Close MessageBoxPresenter::confirm(QWidget *parent,
                                                    const Confirmation &confirmation,
                                                    std::function<void(bool)> answered)
{
    QMessageBox *box = makeBox(parent, confirmation.windowTitle, confirmation.text);
    box->setIcon(QMessageBox::Warning);
    box->setInformativeText(confirmation.informativeText);
    QPushButton *destructive =
        box->addButton(confirmation.destructiveButton, QMessageBox::DestructiveRole);
    markDestructive(destructive);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    keepWide(box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, destructive, answered = std::move(answered)] {
                         answered(box->clickedButton() == destructive);
                     });
    box->open();
    return closer(box);
}

DialogPresenter::Close MessageBoxPresenter::alert(QWidget *parent, const QString &windowTitle,
                                                  const QString &text,
                                                  std::function<void()> dismissed)
{
    QMessageBox *box = makeBox(parent, windowTitle, text);
    box->setIcon(QMessageBox::Warning);
    QPushButton *ok = box->addButton(QMessageBox::Ok);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    keepWide(box);
    QObject::connect(box, &QMessageBox::finished, box,
                     [dismissed = std::move(dismissed)] { dismissed(); });
    box->open();
    return closer(box);
}
