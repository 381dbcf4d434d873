/*
 * Builds a centred column of icon, title, description and optional button between two equal
 * stretches that share the spare height. The description box derives its height from its text
 * wrapped at a fixed width; a short view can shrink it to a few lines, after which it scrolls. A
 * click on the button is passed on as buttonClicked().
 */
#include "ui/common/placeholderview.h"

#include "ui/common/selectabletext.h"
#include "ui/common/symbolicon.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kSymbolSize = 48;
constexpr int kTextWidth = 340;
// The fewest lines of the description that stay in sight when the view is short.
constexpr int kMinimumLines = 3;

// Read-only plain text, centred, as tall as its lines at its fixed width.
class DescriptionText : public QTextEdit
{
public:
    explicit DescriptionText(const QString &text, QWidget *parent) : QTextEdit(parent)
    {
        makeSelectableText(this);
        // Drops belong to what lies below, the listing's drop target.
        setAcceptDrops(false);
        viewport()->setAcceptDrops(false);
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        document()->setDefaultTextOption(option);
        // In the secondary text colour.
        QPalette colours = palette();
        colours.setColor(QPalette::Text, colours.color(QPalette::PlaceholderText));
        setPalette(colours);
        setFixedWidth(kTextWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        setText(text);
    }

    void setText(const QString &text)
    {
        setPlainText(text);
        // Both size hints depend on the text, so the layout has to ask for them again.
        updateGeometry();
    }

    QSize sizeHint() const override { return QSize(kTextWidth, textHeight()); }
    QSize minimumSizeHint() const override
    {
        return QSize(kTextWidth, qMin(textHeight(), kMinimumLines * fontMetrics().lineSpacing()));
    }

private:
    int textHeight() const
    {
        // Even an empty document measures one line high, which would leave a gap under the title.
        if (document()->isEmpty())
            return 0;
        // Laid out on a copy: the shown document keeps the layout of the width it has now.
        const std::unique_ptr<QTextDocument> copy(document()->clone());
        // Wrapped at the fixed width, so the height is right even before the box has been laid
        // out.
        copy->setTextWidth(kTextWidth);
        // Rounded up: a height of 53.2 cut to 53 could leave the last line short and bring up the
        // scroll bar.
        return qCeil(copy->size().height());
    }
};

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
      m_description(new DescriptionText(description, this))
{
    auto *icon = new QLabel(this);
    icon->setPixmap(symbolIcon(symbol, palette().color(QPalette::PlaceholderText))
                        .pixmap(kSymbolSize, kSymbolSize));
    icon->setAlignment(Qt::AlignHCenter);

    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    m_title->setFont(titleFont);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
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
    return m_description->toPlainText();
}

void PlaceholderView::setDescription(const QString &description)
{
    // Setting the same text again is skipped, which keeps the reader's selection and scroll
    // position. QTextEdit::setText() is not virtual, so the cast is what reaches the version that
    // updates the geometry; it holds because the constructor stores a DescriptionText here.
    if (description != m_description->toPlainText())
        static_cast<DescriptionText *>(m_description)->setText(description);
}
