#include "ui/common/dialogpresenter.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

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
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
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
    QObject::connect(box, &QMessageBox::finished, box,
                     [dismissed = std::move(dismissed)] { dismissed(); });
    box->open();
    return closer(box);
}
