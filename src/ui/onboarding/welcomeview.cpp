/*
 * Builds the first-run page: icon, headings, three step cards, the connect button, two links and a
 * note, stacked in one column of limited width inside a scroll area. Nearly everything happens
 * once, in the constructor, and the view keeps no state that changes later. The connect button
 * asks the AppModel for the connect-account sheet, and the Return and Enter shortcuts press that
 * same button. The links go through the shell services and do nothing when the service is null.
 */
#include "ui/onboarding/welcomeview.h"

#include "ui/common/linkbutton.h"
#include "ui/common/symbolicon.h"
#include "ui/common/textstyle.h"
#include "ui/common/urlopener.h"
#include "ui/model/appmodel.h"
#include "ui/model/windows.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 112;
constexpr int kCardMinHeight = 150;
constexpr char kR2Overview[] = "https://dash.cloudflare.com/?to=/:account/r2/overview";

// Creates a label that takes its text literally. QLabel otherwise guesses the format and would
// render anything that looks like markup.
QLabel *label(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, style);
    return label;
}

// One step card: a rounded panel on the window's secondary background with a hairline border.
class Card : public QFrame
{
public:
    Card(int number, Symbol symbol, const QString &title, const QString &text, QWidget *parent)
        : QFrame(parent)
    {
        setMinimumHeight(kCardMinHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *icon = new QLabel(this);
        // The icon follows the font: a text height of 16 px gives 16 * 5 / 4 = 20 px.
        const int side = QFontMetrics(font()).height() * 5 / 4;
        // The highlight colour is fixed in the pixmap at this point, whereas paintEvent() reads
        // the palette again at each paint.
        icon->setPixmap(
            symbolIcon(symbol, palette().color(QPalette::Highlight)).pixmap(side, side));
        auto *step = label(QString::number(number), TextStyle::Caption, this);
        QFont digits = step->font();
        digits.setBold(true);
        digits.setStyleHint(QFont::Monospace);
        step->setFont(digits);
        setSecondaryColor(step);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        header->addWidget(icon);
        header->addStretch();
        header->addWidget(step);
        auto *body = label(text, TextStyle::Callout, this);
        body->setWordWrap(true);
        setSecondaryColor(body);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);
        column->addLayout(header);
        column->addWidget(label(title, TextStyle::Headline, this));
        column->addWidget(body);
        // Takes up any height beyond the content, for instance when the minimum height is larger
        // than a short text needs, so header, title and body stay together at the top.
        column->addStretch();
    }

protected:
    // Replaces QFrame's own painting, so frame shape settings have no effect on a card. The
    // background is filled first and the border drawn over its edge.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1 px pen is centred on its path. Moved in by half a pixel, the line covers 0 to 1
        // instead of -0.5 to 0.5, so it is neither cut off at the widget's edge nor blurred across
        // two pixels.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(shape, palette().color(QPalette::AlternateBase));
        QColor separator = palette().color(QPalette::WindowText);
        separator.setAlphaF(0.15);
        painter.setPen(QPen(separator, 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The four member widgets start without a parent and are adopted as the layouts come together: the
// button when it joins the column, the links when their row is added to it, and the column itself
// when it enters the canvas. A widget left out of the layouts would have no owner.
WelcomeView::WelcomeView(AppModel *model, ShellServices services, QWidget *parent)
    : QWidget(parent), m_connect(new QPushButton(QStringLiteral("Connect Account\u2026"))),
      m_setupGuide(new LinkButton(QStringLiteral("Setup guide"))),
      m_activate(new LinkButton(QStringLiteral("New to R2? Activate it in Cloudflare"))),
      m_column(new QWidget)
{
    auto *icon = new QLabel(m_column);
    icon->setPixmap(
        QIcon(QStringLiteral(":/app.cairnbox.Cairnbox.svg")).pixmap(kIconSize, kIconSize));

    auto *title = label(QStringLiteral("Welcome to Cairnbox"), TextStyle::Title, m_column);
    auto *tagline = label(QStringLiteral("Browse, upload and share files in your Cloudflare R2 "
                                         "buckets \u2014 right from your computer."),
                          TextStyle::Title3, m_column);
    QFont taglineFont = tagline->font();
    taglineFont.setBold(false);
    tagline->setFont(taglineFont);
    tagline->setWordWrap(true);
    tagline->setAlignment(Qt::AlignHCenter);
    setSecondaryColor(tagline);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(14);
    // Equal stretch gives the three cards the same share of the width. AlignTop lets each keep its
    // own height instead of growing to the tallest.
    cards->addWidget(new Card(1, Symbol::Key, QStringLiteral("Create a token"),
                              QStringLiteral("Make an R2 API token in the Cloudflare dashboard. "
                                             "Cairnbox opens the right page for you."),
                              m_column),
                     1, Qt::AlignTop);
    cards->addWidget(new Card(2, Symbol::Clipboard, QStringLiteral("Paste it in"),
                              QStringLiteral("Paste the token value and your Account ID. Cairnbox "
                                             "checks them and stores the key in the system "
                                             "keyring."),
                              m_column),
                     1, Qt::AlignTop);
    cards->addWidget(new Card(3, Symbol::ArchiveBox, QStringLiteral("Browse"),
                              QStringLiteral("Your buckets appear in the sidebar. Drag files in to "
                                             "upload, double-click to preview."),
                              m_column),
                     1, Qt::AlignTop);

    QFont large = m_connect->font();
    // Scales from the platform's button font, so 10 pt becomes 11.5 pt.
    large.setPointSizeF(large.pointSizeF() * 1.15);
    m_connect->setFont(large);
    m_connect->setMinimumWidth(180 + 24);
    // The size hint depends on the font, so it is read after setFont(); read earlier, it would
    // describe the smaller text.
    m_connect->setMinimumHeight(m_connect->sizeHint().height() + 6);
    // The default flag makes a button answer Return inside a QDialog. This is a plain widget, so
    // the shortcuts further down supply the key handling.
    m_connect->setDefault(true);

    auto *links = new QHBoxLayout;
    links->setSpacing(16);
    links->addStretch();
    setTextStyle(m_setupGuide, TextStyle::Callout);
    setTextStyle(m_activate, TextStyle::Callout);
    links->addWidget(m_setupGuide);
    auto *dot = label(QStringLiteral("\u00B7"), TextStyle::Callout, m_column);
    setSecondaryColor(dot);
    links->addWidget(dot);
    links->addWidget(m_activate);
    links->addStretch();

    auto *note = new QHBoxLayout;
    note->setSpacing(5);
    note->addStretch();
    auto *lock = new QLabel(m_column);
    // Slightly smaller than the text beside it: a height of 20 px gives a 16 px lock.
    const int side = QFontMetrics(font()).height() * 4 / 5;
    lock->setPixmap(
        symbolIcon(Symbol::Lock, palette().color(QPalette::PlaceholderText)).pixmap(side, side));
    note->addWidget(lock);
    auto *noteText = label(QStringLiteral("Your keys stay in the system keyring. Cairnbox talks "
                                          "only to Cloudflare."),
                           TextStyle::Caption, m_column);
    setSecondaryColor(noteText);
    note->addWidget(noteText);
    note->addStretch();

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    column->addWidget(tagline);
    column->addSpacing(28);
    column->addLayout(cards);
    column->addSpacing(28);
    column->addWidget(m_connect, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addLayout(links);
    column->addSpacing(24);
    column->addLayout(note);
    // In a wider window the column stops at this width, and the grid below shares out what is left
    // over.
    m_column->setMaximumWidth(kMaxColumnWidth);

    // The column sits in the middle of the scroll area, both ways, while it fits.
    auto *canvas = new QWidget;
    // The column sits in the middle cell of a 3 by 3 grid. The empty rows and columns 0 and 2 have
    // equal stretch, so the spare space is split evenly on opposite sides.
    auto *centring = new QGridLayout(canvas);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(m_column, 1, 1);
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 1);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the canvas grow to fill the viewport. Without it the canvas would keep its preferred
    // size, and the grid would have no spare space to centre the column in.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(canvas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // A window-modal sheet takes the keys while it is open, so this fires only without one.
    auto *returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    returnKey->setContext(Qt::WindowShortcut);
    // Pressing the button, rather than opening the sheet directly, keeps one path for mouse and
    // keyboard, and click() does nothing while the button is disabled.
    connect(returnKey, &QShortcut::activated, m_connect, &QPushButton::click);
    auto *enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    enterKey->setContext(Qt::WindowShortcut);
    connect(enterKey, &QShortcut::activated, m_connect, &QPushButton::click);

    // An empty optional asks for the sheet in its new-account form rather than as an edit.
    connect(m_connect, &QPushButton::clicked, this,
            [model] { model->setSheet(AppSheet::connectAccount(std::nullopt)); });
    // The services are captured by value, since the constructor's parameter is gone by the time a
    // link is clicked.
    connect(m_setupGuide, &QPushButton::clicked, this, [services] {
        if (services.windows)
            services.windows->openHelp(HelpTopic::GettingStarted);
    });
    connect(m_activate, &QPushButton::clicked, this, [services] {
        if (services.urls)
            services.urls->open(QUrl(QString::fromLatin1(kR2Overview)));
    });
}
