/*
 * Turns a help topic into one HTML string and shows it in a text browser whose pictures come from
 * the document itself. The constructor first stores every badge and symbol as an image resource
 * under a name such as "badge:3", and the HTML built later refers to those names, so both sides
 * must spell them alike. Showing a topic joins its header, blocks and link to the next topic, then
 * sets the wrap width. Clicks never navigate inside the browser: they either emit a signal with
 * the next topic or go to the URL opener.
 */
#include "ui/help/helparticleview.h"

#include "ui/common/formatters.h"
#include "ui/common/symbolicon.h"
#include "ui/common/urlopener.h"
#include "ui/help/helpmarkdown.h"
#include "ui/model/helparticles.h"
#include "ui/model/helpsearch.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// In logical pixels; used both to draw a badge and as its size in the HTML, so the picture is not
// rescaled.
constexpr int kBadgeSide = 22;
// Badges exist for 1 to 12 only. A longer list of steps would refer to "badge:13", which is not
// registered, so raise this together with the longest list.
constexpr int kStepsCount = 12;

// Colours the step badges, the topic symbols and the link arrows; notes and warnings have fixed
// colours instead.
QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

// Writes a CSS colour with alpha as a fraction from 0 to 1: the note blue at 0.10 becomes
// "rgba(10,132,255,0.1)".
QString rgba(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

QImage badge(int number, const QColor &fill, qreal ratio)
{
    QImage image(QSize(kBadgeSide, kBadgeSide) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that drawing uses logical units: at ratio 2 the image has
    // 44 by 44 pixels, yet the circle is still drawn 22 wide.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the corners outside the circle are never painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, kBadgeSide, kBadgeSide));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, kBadgeSide, kBadgeSide), Qt::AlignCenter,
                     QString::number(number));
    return image;
}

QImage iconImage(const QIcon &icon, int side, qreal ratio)
{
    return icon.pixmap(QSize(side, side), ratio).toImage();
}

// The name must be one that addImages() registers; it goes into the attribute unescaped, so pass
// only fixed names.
QString image(const QString &name, int side)
{
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%2\" style=\"vertical-align: "
                          "middle\">")
        .arg(name)
        .arg(side);
}

QString callout(const QString &symbol, const QColor &color, const QString &text)
{
    return QStringLiteral("<table width=\"100%\" cellpadding=\"12\" cellspacing=\"0\" "
                          "style=\"background-color: %1; border: 1px solid %2; margin-top: 7px; "
                          "margin-bottom: 7px;\"><tr><td width=\"28\" valign=\"top\">%3</td>"
                          "<td>%4</td></tr></table>")
        .arg(rgba(color, 0.10), rgba(color, 0.25), image(symbol, 16), helpInlineHtml(text));
}

// Paragraphs, steps, bullets, notes and warnings may carry inline Markdown; headings, shortcuts
// and links are only escaped, so markers in them show literally.
QString blockHtml(const HelpBlock &block)
{
    using Kind = HelpBlock::Kind;
    switch (block.kind) {
    case Kind::Paragraph:
        return QStringLiteral("<p>") + helpInlineHtml(block.text) + QStringLiteral("</p>");
    case Kind::Heading:
        return QStringLiteral("<h3 style=\"margin-top: 22px\">") + block.text.toHtmlEscaped() +
               QStringLiteral("</h3>");
    case Kind::Steps: {
        QString rows;
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            // Badges count from one and the index from zero: the first item, at 0, takes
            // "badge:1".
            rows += QStringLiteral("<tr><td width=\"32\" valign=\"top\">") +
                    image(QStringLiteral("badge:%1").arg(i + 1), kBadgeSide) +
                    QStringLiteral("</td><td valign=\"middle\">") +
                    helpInlineHtml(block.items.at(i)) + QStringLiteral("</td></tr>");
        }
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\">") + rows +
               QStringLiteral("</table>");
    }
    case Kind::Bullets: {
        QString rows;
        for (const QString &item : block.items) {
            rows += QStringLiteral("<tr><td width=\"16\" valign=\"top\" style=\"color: gray\">"
                                   "\u2022</td><td>") +
                    helpInlineHtml(item) + QStringLiteral("</td></tr>");
        }
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\">") + rows +
               QStringLiteral("</table>");
    }
    case Kind::Note:
        // This blue, like the orange of the warning, is repeated in addImages() for the symbol;
        // change both together.
        return callout(QStringLiteral("symbol:note"), QColor(0x0a, 0x84, 0xff), block.text);
    case Kind::Warning:
        return callout(QStringLiteral("symbol:warning"), QColor(0xff, 0x95, 0x00), block.text);
    case Kind::Shortcuts: {
        QString rows;
        for (const HelpBlock::Shortcut &row : block.shortcuts) {
            rows += QStringLiteral("<tr><td align=\"right\"><span style=\"font-family: "
                                   "monospace; background-color: rgba(128,128,128,0.18);\">"
                                   "&nbsp;") +
                    row.keys.toHtmlEscaped() + QStringLiteral("&nbsp;</span></td><td>") +
                    row.action.toHtmlEscaped() + QStringLiteral("</td></tr>");
        }
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"5\" style=\"margin-top: "
                              "4px\">") +
               rows + QStringLiteral("</table>");
    }
    case Kind::Link:
        // Escaping keeps an address with "&" or quotes intact inside the attribute.
        return QStringLiteral("<p><a href=\"") + block.url.toString().toHtmlEscaped() +
               QStringLiteral("\">") + block.text.toHtmlEscaped() + QStringLiteral("</a> ") +
               image(QStringLiteral("symbol:external"), 14) + QStringLiteral("</p>");
    }
    return {};
}

} // namespace

HelpArticleView::HelpArticleView(UrlOpener *urls, QWidget *parent)
    : QTextBrowser(parent), m_urls(urls)
{
    // With this off the browser loads no link itself but still emits anchorClicked, which follow()
    // handles.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Makes the wrap value a pixel count, which fitWidth() relies on.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    document()->setDocumentMargin(kMargin);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpArticleView::follow);
    // Must come before show(), whose HTML already names these images.
    addImages();
    show(m_topic);
}

void HelpArticleView::addImages()
{
    const qreal ratio = devicePixelRatioF();
    const QColor fill = accent(palette());
    for (int n = 1; n <= kStepsCount; ++n) {
        document()->addResource(QTextDocument::ImageResource,
                                QUrl(QStringLiteral("badge:%1").arg(n)), badge(n, fill, ratio));
    }
    document()->addResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("symbol:note")),
        iconImage(symbolIcon(Symbol::InfoCircle, QColor(0x0a, 0x84, 0xff)), 16, ratio));
    document()->addResource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("symbol:warning")),
        iconImage(symbolIcon(Symbol::ExclamationmarkTriangle, QColor(0xff, 0x95, 0x00)), 16,
                  ratio));
    document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("symbol:external")),
                            iconImage(symbolIcon(Symbol::ArrowUpRightSquare, fill), 14, ratio));
    document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("symbol:next")),
                            iconImage(symbolIcon(Symbol::ChevronRight, fill), 12, ratio));
    for (HelpTopic topic : allHelpTopics()) {
        document()->addResource(QTextDocument::ImageResource,
                                QUrl(QStringLiteral("topic:") + rawValue(topic)),
                                iconImage(symbolIcon(symbol(topic), fill), 28, ratio));
    }
}

void HelpArticleView::show(HelpTopic topic)
{
    m_topic = topic;
    m_blank = false;
    QString html =
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom: "
                       "6px\"><tr><td width=\"42\" valign=\"middle\">") +
        image(QStringLiteral("topic:") + rawValue(topic), 28) +
        QStringLiteral("</td><td valign=\"middle\"><span style=\"font-size: xx-large; "
                       "font-weight: bold\">") +
        title(topic).toHtmlEscaped() + QStringLiteral("</span></td></tr></table>");
    for (const HelpBlock &block : helpBlocks(topic, Formatters::keys))
        html += blockHtml(block);
    // The last topic has no successor and so gets no rule and no link.
    if (const std::optional<HelpTopic> next = HelpSearch::nextTopic(topic)) {
        html += QStringLiteral("<hr style=\"margin-top: 8px\"><p><a href=\"") +
                QString::fromLatin1(kNextScheme) + QStringLiteral(":") + rawValue(*next) +
                QStringLiteral("\">Next: ") + title(*next).toHtmlEscaped() +
                QStringLiteral("</a> ") + image(QStringLiteral("symbol:next"), 12) +
                QStringLiteral("</p>");
    }
    setHtml(html);
    fitWidth();
    verticalScrollBar()->setValue(0);
}

void HelpArticleView::showBlank()
{
    // The topic is left as it was, so only this flag tells that nothing is shown.
    m_blank = true;
    // Not clear(): that drops the images every article shares.
    setHtml(QString());
}

void HelpArticleView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitWidth();
}

void HelpArticleView::fitWidth()
{
    // The wrap width includes the document margin on both sides: a 900 px viewport gives 620 + 2 *
    // 28 = 676, a 500 px one gives 500.
    const int width = qMin(viewport()->width(), kMaximumTextWidth + 2 * kMargin);
    // Setting the width lays the whole document out again, so an unchanged one is skipped.
    if (lineWrapColumnOrWidth() != width)
        setLineWrapColumnOrWidth(width);
}

void HelpArticleView::follow(const QUrl &url)
{
    // QUrl reports schemes in lower case, so kNextScheme must be lower case to match. The raw
    // value after the colon is the path.
    if (url.scheme() == QLatin1String(kNextScheme)) {
        if (const std::optional<HelpTopic> next = helpTopicFromRawValue(url.path()))
            Q_EMIT nextRequested(*next);
        // Returns even when the value names no topic, so this private scheme never reaches the
        // desktop.
        return;
    }
    // Without an opener the click does nothing. The view does not delete the opener, which must
    // therefore outlive it.
    if (m_urls)
        m_urls->open(url);
}
