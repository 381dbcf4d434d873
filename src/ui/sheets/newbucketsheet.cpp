/*
 * Collects a bucket name and a location hint, hands them to AppModel and follows the outcome
 * through the model's shared creation state. create() notes the name it asked for, and
 * showCreation() uses that note to tell its own request from others. The sheet stays open while
 * the request runs or after it fails, and accepts itself once the creation ends without an error.
 * updateButton() is the one place that enables Create, from both the typed name and the running
 * state.
 */
#include "ui/sheets/newbucketsheet.h"

#include "ui/common/busyindicator.h"
#include "ui/common/elidedlabel.h"
#include "ui/common/sheetframe.h"
#include "ui/common/textstyle.h"
#include "ui/common/visiblecontrols.h"
#include "ui/model/appmodel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

NewBucketSheet::NewBucketSheet(AppModel *model, const Account &account, QWidget *parent)
    : QDialog(parent), m_model(model), m_account(account), m_title(new ElidedLabel(this)),
      m_name(new QLineEdit(this)), m_location(new QComboBox(this)), m_error(new QLabel(this)),
      m_busy(new BusyIndicator(this)), m_cancel(SheetFrame::button(QStringLiteral("Cancel"), this)),
      m_create(SheetFrame::defaultButton(QStringLiteral("Create Bucket"), this))
{
    setWindowTitle(QStringLiteral("New Bucket"));
    QVBoxLayout *column = SheetFrame::install(this, kWidth);

    m_title->setName(visibleControls(account.name), QStringLiteral("New Bucket in \u201C"),
                     QStringLiteral("\u201D"));
    setTextStyle(m_title, TextStyle::Title3);
    column->addWidget(m_title);
    column->addSpacing(12);

    m_name->setPlaceholderText(QStringLiteral("my-bucket"));
    setMonospaced(m_name, true);
    // Each item carries the hint's raw value as its data, which create() reads back, so labels can
    // change without touching the request. The first hint in the list starts out selected.
    for (const R2LocationHint hint : allLocationHints())
        m_location->addItem(label(hint), rawValue(hint));
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Set here: a layout inside the sheet's column would take the column's zero spacing.
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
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

    // The message is shown as plain text, so markup in it is not rendered, and it can be selected
    // with the mouse for copying.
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
    buttons->setSpacing(8);
    buttons->addWidget(m_busy);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);
    m_busy->hide();

    connect(m_name, &QLineEdit::textChanged, this, &NewBucketSheet::updateButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewBucketSheet::create);
    connect(m_model, &AppModel::bucketCreationChanged, this, &NewBucketSheet::showCreation);
    // The field starts empty and has sent no textChanged yet, so this call is what disables Create
    // at first.
    updateButton();
}

bool NewBucketSheet::isValidName(const QString &name)
{
    // One character at each end plus 1 to 61 between them makes 3 to 63. "a-b" passes, "ab" fails
    // for want of a middle, and "-ab" fails on its first character. The anchored pattern must
    // match the whole text, so a valid part inside a longer name is not enough.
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
    // Reached only for a value outside the cases above. With no default case, a compiler can warn
    // when a new hint lacks a label.
    return {};
}

void NewBucketSheet::updateButton()
{
    // The name field stays editable during a request, so typing also lands here; the second
    // condition keeps a second request from starting.
    m_create->setEnabled(isValidName(m_name->text()) && !m_isCreating);
}

void NewBucketSheet::showCreation()
{
    const std::optional<AppModel::BucketCreation> &creation = m_model->bucketCreation();
    // The state belongs to the model and may describe another creation. A sheet that asked for
    // "logs" ignores news of "photos", and of "logs" in another account. The comparison uses the
    // name asked for, since the field may have been edited since.
    if (!m_asked || !creation || creation->accountID != m_account.id || creation->name != *m_asked)
        return;
    m_isCreating = creation->isCreating;
    m_busy->setVisible(m_isCreating);
    // A state without an error also clears and hides the message of an earlier attempt.
    m_error->setText(creation->error.value_or(QString()));
    m_error->setVisible(creation->error.has_value());
    updateButton();
    // Comes last, because accept() ends the dialog and runs its listeners; the widgets are up to
    // date by then.
    if (!creation->isCreating && !creation->error)
        accept();
}

void NewBucketSheet::create()
{
    const QString raw = m_location->currentData().toString();
    // Set before the model is called: showCreation() drops every change while m_asked is empty,
    // including one signalled from within createBucket().
    m_asked = m_name->text();
    // An item with an empty raw value is sent as no hint at all, not as an empty string.
    m_model->createBucket(m_account.id, m_name->text(),
                          raw.isEmpty() ? std::nullopt : std::optional<QString>(raw));
}
