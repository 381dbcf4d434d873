/*
 * Lays out an object's or folder's details from the BrowserItem it is given and, for a file, adds
 * a picker and a button for a pre-signed link. The listing's values are shown at once; the first
 * show then calls fetchHead() on the ObjectInfo the sheet owns. ObjectInfo::changed leads to
 * showInfo(), which adds the content type when it is known and keeps the copy button's text
 * current. done() stops the requests before the dialog ends.
 */
#include "ui/sheets/objectinfosheet.h"

#include "ui/common/elidedlabel.h"
#include "ui/common/formatters.h"
#include "ui/common/sheetframe.h"
#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/common/wrappedtext.h"
#include "ui/model/browsermodel.h"
#include "ui/model/filetypes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;
constexpr int kPickerMaxWidth = 220;

// Goes from the most specific icon to the most general. A file tries its type's own icon, the
// type's generic icon, the theme's plain text icon and last the built-in document symbol, so a
// system without an icon theme still shows something.
QIcon itemIcon(const BrowserItem &item)
{
    if (item.isFolder)
        return QIcon::fromTheme(QStringLiteral("folder"), symbolIcon(Symbol::Folder));
    const FileTypes::TypeInfo type = FileTypes::forExtension(item.fileExtension());
    for (const QString &name : {type.iconName, type.genericIconName}) {
        // Tested before use, because fromTheme() can hand back an empty icon for a name the theme
        // lacks, which would end the search too early.
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    if (QIcon::hasThemeIcon(QStringLiteral("text-x-generic")))
        return QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return symbolIcon(Symbol::Doc);
}

// Keeps names and types that contain markup characters from being rendered as rich text.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The lifetimes are in seconds, as copyLink() receives them: 12 hours is 12 × 3600 = 43200. Seven
// days, 604800, is the longest a Signature Version 4 pre-signed link may last. The constructor
// selects by position, so a new entry above "1 hour" changes the default.
const QList<std::pair<QString, int>> &ObjectInfoSheet::expiryOptions()
{
    static const QList<std::pair<QString, int>> options{{QStringLiteral("15 minutes"), 900},
                                                        {QStringLiteral("1 hour"), 3600},
                                                        {QStringLiteral("12 hours"), 43200},
                                                        {QStringLiteral("1 day"), 86400},
                                                        {QStringLiteral("7 days"), 604800}};
    return options;
}

// The browser is read only here and not kept. With no account or bucket open, the information gets
// a null id or an empty bucket name instead of a dereferenced null.
ObjectInfoSheet::ObjectInfoSheet(BrowserModel *browser, ShellServices services,
                                 const BrowserItem &item, QWidget *parent)
    : QDialog(parent), m_info(browser->accounts(), std::move(services),
                              browser->account() ? browser->account()->id : QUuid(),
                              browser->bucket().value_or(QString()), item),
      m_grid(new QGridLayout), m_done(SheetFrame::defaultButton(QStringLiteral("Done"), this))
{
    setWindowTitle(QStringLiteral("Object Information"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    auto *icon = new QLabel(this);
    icon->setPixmap(itemIcon(item).pixmap(kIconSize, kIconSize));
    // A pixmap may come back smaller than asked for; the fixed size keeps the names beside it in
    // the same place.
    icon->setFixedSize(kIconSize, kIconSize);
    m_name = new ElidedLabel(this);
    m_name->setName(visibleControls(item.name()));
    setTextStyle(m_name, TextStyle::Headline);
    auto *kind = plain(item.kindDescription(), this);
    setTextStyle(kind, TextStyle::Caption);
    setSecondaryColor(kind);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_name);
    names->addWidget(kind);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icon);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(14);

    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    addRow(QStringLiteral("Key"), item.key, true);
    // A folder shows its key alone. For a file, the date and the ETag are left out when the
    // listing has none, so value() returns an empty string for them.
    if (!item.isFolder) {
        addRow(QStringLiteral("Size"), Formatters::byteCount(item.size), false);
        if (item.modified)
            addRow(QStringLiteral("Modified"), Formatters::date(*item.modified), false);
        if (!item.etag.isEmpty())
            addRow(QStringLiteral("ETag"), item.etag, true);
    }
    column->addLayout(m_grid);

    // m_expiry and m_copy are created only for a file, so code outside this block must test them
    // before use, as showInfo() does.
    if (!item.isFolder) {
        column->addSpacing(12);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        column->addWidget(divider);
        column->addSpacing(12);
        auto *heading = plain(QStringLiteral("Pre-signed Link"), this);
        setTextStyle(heading, TextStyle::Subheadline);
        column->addWidget(heading);
        column->addSpacing(6);
        m_expiry = new QComboBox(this);
        for (const auto &[label, seconds] : expiryOptions())
            m_expiry->addItem(label, seconds);
        // Index 1 is "1 hour", 3600 seconds.
        m_expiry->setCurrentIndex(1);
        m_expiry->setMaximumWidth(kPickerMaxWidth);
        m_copy = SheetFrame::button(QStringLiteral("Copy Link"), this);
        auto *row = new QHBoxLayout;
        // Set here: a layout inside the sheet's column would take the column's zero spacing.
        row->setSpacing(8);
        row->addWidget(plain(QStringLiteral("Expires in"), this));
        row->addWidget(m_expiry, 1);
        row->addWidget(m_copy);
        row->addStretch();
        column->addLayout(row);
        // The picker is read at the moment of the click, so the link gets the lifetime then on
        // show.
        connect(m_copy, &QPushButton::clicked, this,
                [this] { m_info.copyLink(m_expiry->currentData().toInt()); });
    }

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 16, 0, 0);
    footer->addStretch();
    footer->addWidget(m_done);
    column->addLayout(footer);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // No first showInfo() call is needed: the button already has its text, and the content type
    // row is added only once there is a type.
    connect(&m_info, &ObjectInfo::changed, this, &ObjectInfoSheet::showInfo);
}

// The information's guard stops its requests, which end without a word.
ObjectInfoSheet::~ObjectInfoSheet() = default;

// Appends below the last row, also after the grid is in the sheet. An empty grid already counts
// one row, so Key lands in row 1, Size in 2, Modified in 3 and ETag in 4, and a later Content Type
// in 5. Without a date and an ETag, Content Type takes row 3.
void ObjectInfoSheet::addRow(const QString &label, const QString &value, bool monospaced)
{
    const int row = m_grid->rowCount();
    auto *title = plain(label, this);
    setSecondaryColor(title);
    m_grid->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignTop);
    auto *shown = new WrappedText(value, this, 2);
    if (monospaced) {
        setTextStyle(shown, TextStyle::Caption);
        setMonospaced(shown, true);
    }
    m_grid->addWidget(shown, row, 1, Qt::AlignTop);
}

// Looks the label up in the grid and returns the value's full text, even where the widget shows it
// shortened.
QString ObjectInfoSheet::value(const QString &label) const
{
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QLayoutItem *title = m_grid->itemAtPosition(row, 0);
        // Row 0 holds nothing, so the item can be null here.
        const auto *titleLabel = title ? qobject_cast<QLabel *>(title->widget()) : nullptr;
        if (!titleLabel || titleLabel->text() != label)
            continue;
        const auto *shown = qobject_cast<WrappedText *>(m_grid->itemAtPosition(row, 1)->widget());
        return shown ? shown->fullText() : QString();
    }
    return {};
}

void ObjectInfoSheet::done(int result)
{
    // Runs for accept() and reject() alike, ahead of the signals that QDialog::done() emits.
    m_info.stop();
    QDialog::done(result);
}

void ObjectInfoSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the sheet again must not repeat the request.
    if (m_started)
        return;
    m_started = true;
    m_info.fetchHead();
}

void ObjectInfoSheet::showInfo()
{
    // changed also arrives for other reasons, such as a copied link. Without the flag each one
    // would append another Content Type row; with it the row is added once and keeps its first
    // value.
    if (m_info.contentType() && !m_showsContentType) {
        m_showsContentType = true;
        addRow(QStringLiteral("Content Type"), *m_info.contentType(), true);
    }
    // The text follows isCopied() both ways, so it returns to "Copy Link" on the first change
    // after that turns false.
    if (m_copy)
        m_copy->setText(m_info.isCopied() ? QStringLiteral("Copied!")
                                          : QStringLiteral("Copy Link"));
}
