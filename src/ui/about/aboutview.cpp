/*
 * Builds the static content of the About window: one centred column of icon, texts, feature rows
 * and two buttons. Two local helpers make the scaled labels and the icon-and-text rows, and the
 * constructor stacks them in a vertical layout, through which the view becomes their parent. After
 * that only the button clicks do anything: one asks for the first help topic, the other opens the
 * R2 documentation.
 */
#include "ui/about/aboutview.h"

#include "ui/common/symbolicon.h"
#include "ui/common/urlopener.h"
#include "ui/model/windows.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr char kR2Documentation[] = "https://developers.cloudflare.com/r2/";

// Plain text keeps Qt from reading markup into the string, while its line breaks still show. The
// scale multiplies the default point size: 10 points at 0.95 become 9.5, at 0.8 they become 8.
QLabel *centredLabel(const QString &text, qreal scale)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// The icon column is 20 pixels wide for a 16 pixel pixmap, the same in each row, so the texts line
// up. The highlight colour is read once, here; a later palette change does not recolour the icon.
QWidget *feature(Symbol symbol, const QString &text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel;
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(symbolIcon(symbol, row->palette().color(QPalette::Highlight)).pixmap(16, 16));
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch();
    return row;
}

} // namespace

// The click handlers keep windows and urls as plain pointers, so a non-null one must outlive the
// view. With a null one, its button does nothing.
AboutView::AboutView(Windows *windows, UrlOpener *urls, QWidget *parent)
    : QWidget(parent), m_version(centredLabel(versionText(), 0.95)),
      m_help(new QPushButton(QStringLiteral("Cairnbox Help"))),
      m_docs(new QPushButton(QStringLiteral("Cloudflare R2 Docs")))
{
    auto *icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QIcon(QStringLiteral(":/app.cairnbox.Cairnbox.svg")).pixmap(128, 128));

    auto *name = new QLabel(QStringLiteral("Cairnbox"));
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = name->font();
    nameFont.setPixelSize(26);
    nameFont.setBold(true);
    name->setFont(nameFont);

    m_version->setForegroundRole(QPalette::PlaceholderText);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto *description = centredLabel(QStringLiteral("A desktop client for Cloudflare R2.\nBrowse, "
                                                    "upload, download and share \u2014 like a "
                                                    "file manager for your buckets."),
                                     0.95);
    description->setWordWrap(true);

    auto *features = new QVBoxLayout;
    features->setSpacing(6);
    features->addWidget(
        feature(Symbol::LockShield, QStringLiteral("Keys stay in your system keyring")));
    features->addWidget(
        feature(Symbol::ArrowLeftArrowRight,
                QStringLiteral("Talks directly to Cloudflare \u2014 no middleman")));
    features->addWidget(feature(Symbol::EyeSlash, QStringLiteral("No analytics or tracking")));
    features->addWidget(
        feature(Symbol::ShippingBox, QStringLiteral("Built on Qt, libcurl and libsecret")));
    // The equal stretches centre the block of features as a whole, while its rows stay
    // left-aligned with each other.
    auto *featureBox = new QHBoxLayout;
    featureBox->addStretch();
    featureBox->addLayout(features);
    featureBox->addStretch();

    // Inside a dialog Qt makes push buttons auto-default, so Enter could press one; switching that
    // off keeps Enter from opening help or a web page.
    m_help->setAutoDefault(false);
    m_docs->setAutoDefault(false);
    m_docs->setCursor(Qt::PointingHandCursor);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(m_help);
    buttons->addWidget(m_docs);
    buttons->addStretch();

    auto *trademark = centredLabel(QStringLiteral("Cloudflare and R2 are trademarks of Cloudflare, "
                                                  "Inc.\nCairnbox is an independent app, not "
                                                  "affiliated with Cloudflare."),
                                   0.8);
    trademark->setForegroundRole(QPalette::PlaceholderText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 18);
    layout->setSpacing(0);
    layout->addWidget(icon);
    layout->addSpacing(6);
    layout->addWidget(name);
    layout->addSpacing(2);
    layout->addWidget(m_version);
    layout->addSpacing(14);
    layout->addWidget(description);
    layout->addSpacing(16);
    layout->addLayout(featureBox);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    // The stretch takes all spare height, which keeps the trademark note at the bottom, at least
    // 16 pixels below the buttons.
    layout->addStretch(1);
    layout->addSpacing(16);
    layout->addWidget(trademark);

    connect(m_help, &QPushButton::clicked, this, [windows] {
        if (windows)
            windows->openHelp(HelpTopic::GettingStarted);
    });
    connect(m_docs, &QPushButton::clicked, this, [urls] {
        if (urls)
            urls->open(QUrl(QString::fromLatin1(kR2Documentation)));
    });
}

QString AboutView::versionText()
{
    // The pieces are joined at compile time, so both macros must be defined as string literals; a
    // bare number would not compile.
    return QStringLiteral("Version " CAIRNBOX_VERSION " (" CAIRNBOX_BUILD_NUMBER ")");
}
