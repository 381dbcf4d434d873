/*
 * Lays out a bucket's facts in a grid and fills in the two that need requests: the location,
 * fetched on first show, and the contents, counted when the user asks. fetchLocation() and count()
 * are coroutines that send blocking client calls to the pool and then write to the sheet. Each
 * carries a stop token from m_lifetime and checks it after waiting, before it uses the sheet
 * pointer again. m_stats and m_isCalculating hold the state of the count, and showContents() turns
 * them into visible widgets.
 */
#include "ui/sheets/bucketinfosheet.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/s3/r2client.h"
#include "ui/common/busyindicator.h"
#include "ui/common/formatters.h"
#include "ui/common/sheetframe.h"
#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/common/wrappedtext.h"
#include "ui/model/appmodel.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Objects asked for per request: 2,500 objects take three requests when the pages come full.
constexpr int kPageSize = 1000;

// A QLabel guesses its format by default; plain text makes a name that contains markup show
// literally.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

BucketInfoSheet::BucketInfoSheet(AppModel *model, const Account &account, const Bucket &bucket,
                                 QWidget *parent)
    : QDialog(parent), m_model(model), m_account(account), m_bucket(bucket),
      m_grid(new QGridLayout), m_locationValue(plain(QStringLiteral("\u2014"), this)),
      m_contents(plain({}, this)), m_counting(new BusyIndicator(this)),
      m_countingText(plain(QStringLiteral("Counting\u2026"), this)),
      m_calculate(SheetFrame::button(QStringLiteral("Calculate"), this)),
      m_done(SheetFrame::defaultButton(QStringLiteral("Done"), this))
{
    setWindowTitle(QStringLiteral("Bucket Information"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    auto *icon = new QLabel(this);
    const int side = QFontMetrics(font()).height() * 2;
    icon->setPixmap(symbolIcon(Symbol::ArchiveBox, StatusColor::kOrange).pixmap(side, side));
    auto *name = plain(visibleControls(bucket.name), this);
    setTextStyle(name, TextStyle::Headline);
    auto *owner = plain(account.name, this);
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
    const auto addRow = [this](const QString &label, QWidget *value) {
        // An empty QGridLayout already reports one row, so the first pair lands in row 1 and row 0
        // stays empty. value() has to cope with that gap.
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
    // Without a date the row is left out altogether, and value("Created") returns an empty string.
    if (bucket.creationDate)
        addRow(QStringLiteral("Created"), plain(Formatters::date(*bucket.creationDate), this));
    addRow(QStringLiteral("Location"), m_locationValue);
    // One grid cell holds one value, so the total, the indicator, its text and the button share a
    // container. It is neither a QLabel nor a WrappedText, so value("Contents") returns an empty
    // string.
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

    connect(m_calculate, &QPushButton::clicked, this, &BucketInfoSheet::calculate);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    showContents();
}

// The guard stops the sheet's requests, which end without a word.
BucketInfoSheet::~BucketInfoSheet() = default;

// Finds the row by its title's exact text, then reads the widget beside it according to its type.
QString BucketInfoSheet::value(const QString &label) const
{
    const auto labelAt = [this](int row, int column) -> QLabel * {
        const QLayoutItem *item = m_grid->itemAtPosition(row, column);
        return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    };
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QLabel *title = labelAt(row, 0);
        if (!title || title->text() != label)
            continue;
        // No null check is needed: addRow puts a title and a value in the row together, so a
        // matching title implies a value.
        const QWidget *shown = m_grid->itemAtPosition(row, 1)->widget();
        if (const auto *text = qobject_cast<const WrappedText *>(shown))
            return text->fullText();
        if (const auto *text = qobject_cast<const QLabel *>(shown))
            return text->text();
        return {};
    }
    return {};
}

void BucketInfoSheet::done(int result)
{
    // QDialog's accept() and reject() both come through done(), so the requests are told to stop
    // before finished is emitted and the owner can delete the sheet.
    m_lifetime.stop();
    QDialog::done(result);
}

void BucketInfoSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the flag limits it to one location request.
    if (m_started)
        return;
    m_started = true;
    fetchLocation(this, m_lifetime.token());
}

// Shows one of three states: the totals once m_stats is set, the indicator and its text while
// counting, or else the Calculate button. A count that failed leaves neither set and so brings the
// button back.
void BucketInfoSheet::showContents()
{
    m_contents->setVisible(m_stats.has_value());
    if (m_stats) {
        m_contents->setText(Formatters::integer(m_stats->count) + QStringLiteral(" objects, ") +
                            Formatters::byteCount(m_stats->bytes));
    }
    m_counting->setVisible(!m_stats && m_isCalculating);
    m_countingText->setVisible(!m_stats && m_isCalculating);
    m_calculate->setVisible(!m_stats && !m_isCalculating);
}

QCoro::Task<> BucketInfoSheet::fetchLocation(BucketInfoSheet *sheet, std::stop_token stop)
{
    // `sheet` is touched only while `stop` has not been requested: the sheet requests it before
    // it closes or goes away.
    std::shared_ptr<R2Client> client;
    // If no client can be had, the row keeps the dash it was built with.
    try {
        client = sheet->m_model->accounts()->client(sheet->m_account);
    } catch (const std::exception &) {
        co_return;
    }
    // The call runs on another thread and may outlive the sheet, so it captures its own client,
    // name and token and never the sheet.
    auto request = runOnPool(
        [client, name = sheet->m_bucket.name, stop] { return client->bucketLocation(name, stop); });
    std::optional<QString> location;
    try {
        location = co_await request;
    } catch (const std::exception &) {
        location.reset();
    }
    if (stop.stop_requested())
        co_return;
    // An empty answer is shown as "auto", while a failed request, which leaves no value, shows the
    // dash.
    if (location && location->isEmpty())
        location = QStringLiteral("auto");
    sheet->m_location = location;
    sheet->m_locationValue->setText(location.value_or(QStringLiteral("\u2014")));
}

void BucketInfoSheet::calculate()
{
    // Tries for a client and drops it. count() returns early when it gets none, without resetting
    // m_isCalculating, so starting it then would leave the indicator on show for good.
    try {
        m_model->accounts()->client(m_account);
    } catch (const std::exception &) {
        return;
    }
    // Set before count() starts: showContents() hides Calculate, so a second count cannot be
    // started by a click during the first.
    m_isCalculating = true;
    showContents();
    count(this, m_lifetime.token());
}

QCoro::Task<> BucketInfoSheet::count(BucketInfoSheet *sheet, std::stop_token stop)
{
    std::shared_ptr<R2Client> client;
    try {
        client = sheet->m_model->accounts()->client(sheet->m_account);
    } catch (const std::exception &) {
        co_return;
    }
    // Copied out of the sheet, since each later page request needs the name after a wait.
    const QString bucket = sheet->m_bucket.name;
    Stats stats;
    std::optional<QString> token;
    bool complete = false;
    try {
        // Adds up page after page. The first request has no token, and each later one passes the
        // token of the page before. Pages of 1000, 1000 and 500 objects give a count of 2500, and
        // the missing token after the third marks the total as complete.
        while (!stop.stop_requested()) {
            auto page = runOnPool([client, bucket, token, stop] {
                return client->listObjects(bucket, QString(), std::nullopt, token, kPageSize, stop);
            });
            const ObjectPage listed = co_await page;
            // Leaves the loop with the sheet untouched; the check after the loop then ends the
            // coroutine.
            if (stop.stop_requested())
                break;
            stats.count += listed.objects.size();
            for (const S3Object &object : listed.objects)
                stats.bytes += object.size;
            token = nextPageToken(listed);
            if (!token) {
                complete = true;
                break;
            }
        }
    } catch (const std::exception &) {
        // A page that fails voids the whole count: the sum of the earlier pages would pass for the
        // bucket's total.
        complete = false;
    }
    if (stop.stop_requested())
        co_return;
    // Both members change before showContents() reads them. Without a complete total, Calculate
    // returns and the user can try again.
    sheet->m_stats = complete ? std::optional<Stats>(stats) : std::nullopt;
    sheet->m_isCalculating = false;
    sheet->showContents();
}
