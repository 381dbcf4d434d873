/*
 * Builds a one-field form and keeps its Create button in step with the text, so a click can only
 * send a name that passed the check. The sheet doesn't wait for the folder: it gives the trimmed
 * name to BrowserModel and closes at once.
 */
#include "ui/sheets/newfoldersheet.h"

#include "ui/common/sheetframe.h"
#include "ui/common/textstyle.h"
#include "ui/model/browsermodel.h"
#include "ui/model/nametrim.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewFolderSheet::NewFolderSheet(BrowserModel *browser, const QString &name, QWidget *parent)
    : QDialog(parent), m_browser(browser), m_name(new QLineEdit(name, this)),
      m_cancel(SheetFrame::button(QStringLiteral("Cancel"), this)),
      m_create(SheetFrame::defaultButton(QStringLiteral("Create"), this))
{
    setWindowTitle(QStringLiteral("New Folder"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("New Folder"), this);
    setTextStyle(title, TextStyle::Title3);
    column->addWidget(title);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Name"), m_name);
    column->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    // Outer spaces and tabs don't count, so " photos " is judged as "photos". A slash anywhere
    // disables Create, since in an object key it would make "a/b" a folder within a folder.
    const auto updateButton = [this] {
        const QString trimmed = trimSpacesAndTabs(m_name->text());
        m_create->setEnabled(isUsableName(trimmed) && !m_name->text().contains(u'/'));
    };
    connect(m_name, &QLineEdit::textChanged, this, updateButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewFolderSheet::create);
    // The suggested name was set before textChanged was connected, so it has to be checked here
    // once.
    updateButton();
}

void NewFolderSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Typing replaces the suggested name.
    m_name->selectAll();
}

// As typed, with the outer spaces and tabs that create() drops.
QString NewFolderSheet::name() const
{
    return m_name->text();
}

void NewFolderSheet::create()
{
    m_browser->createFolder(trimSpacesAndTabs(m_name->text()));
    accept();
}
