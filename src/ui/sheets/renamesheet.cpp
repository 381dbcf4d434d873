/*
 * Builds the rename dialog and keeps its Rename button in step with the text field. Each text
 * change runs through updateButton(), and rename(), reached through that button, relies on those
 * checks and makes none of its own. The first show fills the field from the item and selects the
 * part a user is likely to replace.
 */
#include "ui/sheets/renamesheet.h"

#include "ui/common/elidedlabel.h"
#include "ui/common/sheetframe.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/model/browsermodel.h"
#include "ui/model/nametrim.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RenameSheet::RenameSheet(BrowserModel *browser, const BrowserItem &item, const QString &name,
                         QWidget *parent)
    : QDialog(parent), m_browser(browser), m_item(item), m_title(new ElidedLabel(this)),
      m_name(new QLineEdit(name, this)),
      m_note(new QLabel(QStringLiteral("Renaming a folder copies every object inside it to the "
                                       "new name. This can take a while for large folders."),
                        this)),
      m_cancel(SheetFrame::button(QStringLiteral("Cancel"), this)),
      m_rename(SheetFrame::defaultButton(QStringLiteral("Rename"), this))
{
    setWindowTitle(QStringLiteral("Rename"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);
    column->setSpacing(12);
    m_title->setName(visibleControls(item.name()), QStringLiteral("Rename \u201C"),
                     QStringLiteral("\u201D"));
    setTextStyle(m_title, TextStyle::Title3);
    column->addWidget(m_title);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("New name"), m_name);
    column->addLayout(form);
    m_note->setWordWrap(true);
    setTextStyle(m_note, TextStyle::Caption);
    setSecondaryColor(m_note);
    m_note->setVisible(item.isFolder);
    column->addWidget(m_note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_rename);
    column->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &RenameSheet::updateButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rename, &QPushButton::clicked, this, &RenameSheet::rename);
    // The field got its text before textChanged was connected, so the button's first state has to
    // be set by hand.
    updateButton();
}

QString RenameSheet::name() const
{
    return m_name->text();
}

void RenameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A sheet hidden and shown again keeps what was typed.
    if (m_shown)
        return;
    // The field opens with the current name, its stem selected as file managers do: typing
    // replaces the name and keeps the extension.
    m_shown = true;
    const QString name = m_item.name();
    m_name->setText(name);
    // Measured on the name itself: a lower-cased extension may be longer ("İ" becomes two).
    const qsizetype dot = m_item.isFolder ? -1 : name.lastIndexOf(u'.');
    // "photo.jpg" has its dot at 5, so the first 5 characters are selected. ".profile" (dot at 0)
    // and "notes." (dot at the end) count as having no extension and are selected whole, as is a
    // folder's name.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    m_name->setSelection(0, int(hasExtension ? dot : name.size()));
}

void RenameSheet::updateButton()
{
    const QString typed = m_name->text();
    // The usability test sees the name as rename() will pass it on, without outer spaces and tabs.
    // A slash separates the levels of a key, so it cannot be part of one name.
    m_rename->setEnabled(isUsableName(trimSpacesAndTabs(typed)) && !typed.contains(u'/') &&
                         typed != m_item.name());
}

void RenameSheet::rename()
{
    m_browser->rename(m_item, trimSpacesAndTabs(m_name->text()));
    accept();
}
