#include "ui/sheets/newbucketsheet.h"

#include "core/accounts/accountstore.h"
#include "core/async/runonpool.h"
#include "core/error.h"
#include "core/s3/r2client.h"
#include "ui/common/busyindicator.h"
#include "ui/common/sheetframe.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/model/appmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString describe(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const CairnboxError *>(&error))
        return known->text();
    return QString::fromUtf8(error.what());
}

} // namespace

NewBucketSheet::NewBucketSheet(AppModel *model, const Account &account, QWidget *parent)
    : QDialog(parent), m_model(model), m_account(account), m_title(new QLabel(this)),
      m_name(new QLineEdit(this)), m_location(new QComboBox(this)), m_error(new QLabel(this)),
      m_busy(new BusyIndicator(this)), m_cancel(SheetFrame::button(QStringLiteral("Cancel"), this)),
      m_create(SheetFrame::defaultButton(QStringLiteral("Create Bucket"), this))
{
    setWindowTitle(QStringLiteral("New Bucket"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(QStringLiteral("New Bucket in \u201C") + visibleControls(account.name) +
                     QStringLiteral("\u201D"));
    m_title->setWordWrap(true);
    setTextStyle(m_title, TextStyle::Title3);
    column->addWidget(m_title);
    column->addSpacing(12);

    m_name->setPlaceholderText(QStringLiteral("my-bucket"));
    setMonospaced(m_name, true);
    for (const R2LocationHint hint : allLocationHints())
        m_location->addItem(label(hint), rawValue(hint));
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Bucket Name"), m_name);
    form->addRow(QStringLiteral("Location Hint"), m_location);
    column->addLayout(form);
    column->addSpacing(6);

    auto *rule = new QLabel(
        QStringLiteral("Names must be 3\u201363 characters: lowercase letters, numbers and "
                       "hyphens."),
        this);
    rule->setWordWrap(true);
    setTextStyle(rule, TextStyle::Caption);
    setSecondaryColor(rule);
    column->addWidget(rule);

    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setContentsMargins(0, 8, 0, 0);
    setTextStyle(m_error, TextStyle::Caption);
    setTextColor(m_error, StatusColor::kRed);
    m_error->hide();
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 16, 0, 0);
    buttons->addWidget(m_busy);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    m_busy->hide();

    connect(m_name, &QLineEdit::textChanged, this, &NewBucketSheet::updateButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewBucketSheet::create);
    updateButton();
}

bool NewBucketSheet::isValidName(const QString &name)
{
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]{1,61}[a-z0-9]")));
    return rule.match(name).hasMatch();
}

QString NewBucketSheet::label(R2LocationHint hint)
{
    switch (hint) {
    case R2LocationHint::Automatic:
        return QStringLiteral("Automatic");
    case R2LocationHint::Wnam:
        return QStringLiteral("Western North America");
    case R2LocationHint::Enam:
        return QStringLiteral("Eastern North America");
    case R2LocationHint::Weur:
        return QStringLiteral("Western Europe");
    case R2LocationHint::Eeur:
        return QStringLiteral("Eastern Europe");
    case R2LocationHint::Apac:
        return QStringLiteral("Asia-Pacific");
    case R2LocationHint::Oc:
        return QStringLiteral("Oceania");
    }
    return {};
}

void NewBucketSheet::updateButton()
{
    m_create->setEnabled(isValidName(m_name->text()) && !m_isCreating);
}

void NewBucketSheet::setCreating(bool creating)
{
    m_isCreating = creating;
    m_busy->setVisible(creating);
    updateButton();
}

void NewBucketSheet::showError(const std::optional<QString> &message)
{
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

void NewBucketSheet::create()
{
    setCreating(true);
    showError(std::nullopt);
    const QString raw = m_location->currentData().toString();
    run(this, m_model, m_account, m_name->text(),
        raw.isEmpty() ? std::nullopt : std::optional<QString>(raw));
}

QCoro::Task<> NewBucketSheet::run(QPointer<NewBucketSheet> sheet, QPointer<AppModel> model,
                                  Account account, QString name, std::optional<QString> hint)
{
    // The request runs to its end even when the sheet has closed; only its writes into the
    // sheet are dropped then.
    const auto fail = [&sheet](const std::exception &error) {
        if (!sheet)
            return;
        sheet->showError(describe(error));
        sheet->setCreating(false);
    };
    if (!model)
        co_return;
    std::shared_ptr<R2Client> client;
    try {
        client = model->accounts()->client(account);
    } catch (const std::exception &error) {
        fail(error);
        co_return;
    }
    auto request = runOnPool([client, name, hint] { client->createBucket(name, hint); });
    try {
        co_await request;
    } catch (const std::exception &error) {
        fail(error);
        co_return;
    }
    if (model) {
        model->loadBuckets(account, true);
        model->setSelection(BucketSelection{account.id, name});
    }
    if (sheet) {
        sheet->setCreating(false);
        sheet->accept();
    }
}
