/*
 * Builds a centred column of symbol, title, description and optional button once, in the
 * constructor; afterwards only the two texts can be changed. The labels themselves hold the texts,
 * so the getters read back what is shown. A click on the button is passed on as buttonClicked().
 */
#include "ui/common/placeholderview.h"

#include "ui/common/symbolicon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolSize = 48;
constexpr int kTextWidth = 340;

// Fixing the format to plain text stops QLabel from guessing markup in a title or description,
// also in texts set later.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

PlaceholderView::PlaceholderView(Symbol symbol, const QString &title, const QString &description,
                                 const QString &buttonTitle, QWidget *parent)
    : QWidget(parent), m_title(plainLabel(title, this)),
      m_description(plainLabel(description, this))
{
    auto *icon = new QLabel(this);
    // The pixmap is made once, in the placeholder colour of the palette at construction.
    icon->setPixmap(symbolIcon(symbol, palette().color(QPalette::PlaceholderText))
                        .pixmap(kSymbolSize, kSymbolSize));
    icon->setAlignment(Qt::AlignHCenter);

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);
    m_description->setForegroundRole(QPalette::PlaceholderText);
    // A wrapped label left to the layout gets a guessed width and cuts its text; a fixed one
    // wraps where it should.
    m_description->setWordWrap(true);
    m_description->setFixedWidth(kTextWidth);

    auto *layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
    // Without a title m_button stays null, and no gap is added for it.
    if (!buttonTitle.isEmpty()) {
        m_button = new QPushButton(buttonTitle, this);
        m_button->setDefault(true);
        layout->addSpacing(8);
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
        connect(m_button, &QPushButton::clicked, this, &PlaceholderView::buttonClicked);
    }
    layout->addStretch();
}

QString PlaceholderView::title() const
{
    return m_title->text();
}

void PlaceholderView::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PlaceholderView::description() const
{
    return m_description->text();
}

void PlaceholderView::setDescription(const QString &description)
{
    m_description->setText(description);
}
