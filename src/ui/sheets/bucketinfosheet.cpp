/*
 * Builds the bucket's rows once, then redraws two of them, Location and Contents, from the
 * BucketInfo it owns. The first show asks for the location and a press of Calculate starts the
 * count. Changes come back through BucketInfo::changed, which carries nothing to the sheet:
 * showInfo() reads the whole state again each time. The Done button and a rejected dialog both
 * pass through done(), which stops the requests before the dialog ends.
 */
#include "ui/sheets/bucketinfosheet.h"

#include "ui/common/busyindicator.h"
#include "ui/common/elidedlabel.h"
#include "ui/common/formatters.h"
#include "ui/common/sheetframe.h"
#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/common/wrappedtext.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text is set because a QLabel otherwise guesses the format, and a text holding HTML tags
// would be rendered instead of shown as written.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The grid starts without a parent and gets one when it is added to the column. Its widgets are
// children of the sheet from the start, so Qt deletes them with the sheet.
BucketInfoSheet::BucketInfoSheet(AccountStore *accounts, const Account &account,
                                 const Bucket &bucket, QWidget *parent)
    : QDialog(parent), m_account(account), m_bucket(bucket),
      m_info(accounts, account.id, bucket.name), m_grid(new QGridLayout),
      m_locationValue(plain(QStringLiteral("\u2014"), this)), m_contents(plain({}, this)),
      m_counting(new BusyIndicator(this)),
      m_countingText(plain(QStringLiteral("Counting\u2026"), this)),
      m_calculate(SheetFrame::button(QStringLiteral("Calculate"), this)),
      m_done(SheetFrame::defaultButton(QStringLiteral("Done"), this))
{
    setWindowTitle(QStringLiteral("Bucket Information"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    auto *icon = new QLabel(this);
    // The icon follows the font: a line height of 17 px gives a 34 px icon, level with the two
    // lines of names beside it.
    const int side = QFontMetrics(font()).height() * 2;
    icon->setPixmap(symbolIcon(Symbol::ArchiveBox, StatusColor::kOrange).pixmap(side, side));
    auto *name = new ElidedLabel(this);
    name->setName(visibleControls(bucket.name));
    setTextStyle(name, TextStyle::Headline);
    auto *owner = new ElidedLabel(this);
    owner->setName(account.name);
    setTextStyle(owner, TextStyle::Caption);
    setSecondaryColor(owner);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addStretch();
    names->addWidget(name);
    names->addWidget(owner);
    names->addStretch();
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(icon);
    header->addLayout(names, 1);
    column->addLayout(header);
    column->addSpacing(14);

    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    // An empty QGridLayout already counts one row, so the first call fills row 1 and row 0 stays
    // empty. Endpoint is then row 1, Created row 2 and Location row 3, or Location row 2 when
    // there is no creation date.
    const auto addRow = [this](const QString &label, QWidget *value) {
        const int row = m_grid->rowCount();
        auto *title = plain(label, this);
        setSecondaryColor(title);
        m_grid->addWidget(title, row, 0, Qt::AlignRight | Qt::AlignTop);
        m_grid->addWidget(value, row, 1, Qt::AlignTop);
    };
    auto *endpoint = new WrappedText(
        host(account.jurisdiction, account.accountID) + QLatin1Char('/') + bucket.name, this);
    setTextStyle(endpoint, TextStyle::Caption);
    setMonospaced(endpoint, true);
    addRow(QStringLiteral("Endpoint"), endpoint);
    // A bucket without a date gets no row at all, so value("Created") returns an empty string.
    if (bucket.creationDate)
        addRow(QStringLiteral("Created"), plain(Formatters::date(*bucket.creationDate), this));
    addRow(QStringLiteral("Location"), m_locationValue);
    // The count, the indicator, its text and the button share one cell. showInfo() picks which are
    // visible; hidden ones take no room, and the stretch keeps the rest at the left.
    auto *contents = new QWidget(this);
    auto *contentsRow = new QHBoxLayout(contents);
    contentsRow->setContentsMargins(0, 0, 0, 0);
    contentsRow->setSpacing(6);
    contentsRow->addWidget(m_contents);
    contentsRow->addWidget(m_counting);
    contentsRow->addWidget(m_countingText);
    setSecondaryColor(m_countingText);
    setTextStyle(m_calculate, TextStyle::Caption);
    contentsRow->addWidget(m_calculate);
    contentsRow->addStretch();
    addRow(QStringLiteral("Contents"), contents);
    column->addLayout(m_grid);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(0, 16, 0, 0);
    footer->addStretch();
    footer->addWidget(m_done);
    column->addLayout(footer);

    connect(m_calculate, &QPushButton::clicked, &m_info, &BucketInfo::calculate);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_info, &BucketInfo::changed, this, &BucketInfoSheet::showInfo);
    // Needed before the first change arrives: without it the empty count, the indicator and the
    // button would all appear together.
    showInfo();
}

// The information's guard stops its requests, which end without a word.
BucketInfoSheet::~BucketInfoSheet() = default;

// Searches the grid itself for the label, so it returns what is on show and not what the bucket
// holds. Location gives the dash until an answer has come.
QString BucketInfoSheet::value(const QString &label) const
{
    const auto labelAt = [this](int row, int column) -> QLabel * {
        const QLayoutItem *item = m_grid->itemAtPosition(row, column);
        return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    };
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QLabel *title = labelAt(row, 0);
        // The null test also covers row 0, which holds no items.
        if (!title || title->text() != label)
            continue;
        const QWidget *shown = m_grid->itemAtPosition(row, 1)->widget();
        if (const auto *text = qobject_cast<const WrappedText *>(shown))
            return text->fullText();
        if (const auto *text = qobject_cast<const QLabel *>(shown))
            return text->text();
        // The Contents row ends here, since its value is a container and neither kind of text; its
        // count is read through contentsLabel().
        return {};
    }
    return {};
}

// QDialog's accept() and reject() both call done(), so this one override covers them. Stopping
// comes first, before QDialog::done() hides the sheet and emits finished().
void BucketInfoSheet::done(int result)
{
    m_info.stop();
    QDialog::done(result);
}

void BucketInfoSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again, for example after being minimized; the flag keeps the location
    // request to the first time.
    if (m_started)
        return;
    m_started = true;
    m_info.fetchLocation();
}

// Contents has three states: a known count shows the text alone, a running count shows the
// indicator, and otherwise the button is offered. A calculation that ends without a count
// therefore brings the button back.
void BucketInfoSheet::showInfo()
{
    m_locationValue->setText(m_info.location().value_or(QStringLiteral("\u2014")));
    const std::optional<BucketInfo::Contents> &contents = m_info.contents();
    m_contents->setVisible(contents.has_value());
    if (contents) {
        m_contents->setText(Formatters::integer(contents->objects) + QStringLiteral(" objects, ") +
                            Formatters::byteCount(contents->bytes));
    }
    const bool counting = !contents && m_info.isCalculating();
    m_counting->setVisible(counting);
    m_countingText->setVisible(counting);
    m_calculate->setVisible(!contents && !m_info.isCalculating());
}
