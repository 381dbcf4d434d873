/*
 * Shows one local file at a time: showFile() stores the path, tears down the previous content and
 * has makeContent() pick a viewer by MIME type. A type without a viewer, or a file whose viewer
 * cannot load it, ends in makeInfoPanel() instead. Both builders set m_openButton, whose click
 * runs openWithDefaultApplication() on the current m_path. The button belongs to m_content and
 * goes with it, while the PDF document hangs on the window itself, so each teardown deletes the
 * content first and the document second.
 */
#include "ui/browser/previewwindow.h"

#include "ui/browser/runnablefile.h"
#include "ui/common/dialogpresenter.h"
#include "ui/common/formatters.h"
#include "ui/common/urlopener.h"
#include "ui/common/visiblecontrols.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize kDefaultSize(760, 560);
constexpr int kPanelIconSize = 96;

// An image drawn as large as fits, never larger than it is.
class ImagePreview final : public QWidget
{
public:
    explicit ImagePreview(QImage image) : m_image(std::move(image))
    {
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // An 8 pixel margin on every side; in a 760 by 516 widget the image may fill 744 by 500. A
        // 2000 by 1000 image is then scaled to 744 by 372, while a 300 by 200 one keeps its size
        // and is only centred.
        const QRect area = rect().adjusted(8, 8, -8, -8);
        QSize size = m_image.size();
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(area.center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Goes from the specific icon to the generic one to a plain text sheet. The result is still null
// when the theme has none of them, and the panel then shows no picture.
QIcon iconOf(const QMimeType &type)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

} // namespace

PreviewWindow::PreviewWindow(std::shared_ptr<DialogPresenter> dialogs,
                             std::shared_ptr<UrlOpener> urls, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dialogs(std::move(dialogs)), m_urls(std::move(urls))
{
    resize(kDefaultSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The action belongs to the window and has window context, so Escape also works while a child
    // such as the text view has the focus. It goes through close(), hence through closeEvent() and
    // the closed() signal.
    auto *closeWindow = new QAction(this);
    closeWindow->setShortcut(QKeySequence::Cancel);
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    addAction(closeWindow);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
}

PreviewWindow::~PreviewWindow()
{
    // The PDF view must go before its document.
    delete m_content;
    delete m_document;
}

// The old content is deleted at once, not on a later event loop pass, so this must not be called
// from inside a signal of one of those widgets.
void PreviewWindow::showFile(const QString &path)
{
    m_path = path;
    setWindowTitle(visibleControls(QFileInfo(path).fileName()));
    // Same order as in the destructor: the view in m_content still points at m_document.
    // std::exchange nulls each member before its object is destroyed, and makeContent() relies on
    // starting without a document.
    if (m_content) {
        layout()->removeWidget(m_content);
        delete std::exchange(m_content, nullptr);
    }
    delete std::exchange(m_document, nullptr);
    // The old button was a child of the deleted content, so this pointer would dangle until the
    // next one is built.
    m_openButton = nullptr;
    m_content = makeContent();
    layout()->addWidget(m_content);
}

// The order of the tests matters: an SVG is XML and so also inherits text/plain, but its image/
// name is seen first and it is drawn as a picture. Each branch sets m_kind only once its viewer
// has the data, and a failed branch does not try the next one.
QWidget *PreviewWindow::makeContent()
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(m_path);
    QWidget *preview = nullptr;
    if (type.inherits(QStringLiteral("application/pdf"))) {
        m_document = new QPdfDocument(this);
        if (m_document->load(m_path) == QPdfDocument::Error::None) {
            auto *view = new QPdfView;
            view->setDocument(m_document);
            view->setPageMode(QPdfView::PageMode::MultiPage);
            view->setZoomMode(QPdfView::ZoomMode::FitInView);
            m_kind = Kind::Pdf;
            preview = view;
        } else {
            // Keeps m_document non-null only while a view is showing it.
            delete std::exchange(m_document, nullptr);
        }
    } else if (type.name().startsWith(QLatin1String("image/"))) {
        QImageReader reader(m_path);
        // Applies the orientation stored in the image, so a photo taken sideways appears upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_kind = Kind::Image;
            preview = new ImagePreview(image);
        }
    } else if (type.inherits(QStringLiteral("text/plain"))) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            auto *text = new QPlainTextEdit;
            text->setReadOnly(true);
            text->setFrameShape(QFrame::NoFrame);
            text->setLineWrapMode(QPlainTextEdit::NoWrap);
            text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            // At most 1,048,576 bytes are read, so a larger file shows just its beginning, while
            // the bar below still gives the size of the whole file.
            text->setPlainText(QString::fromUtf8(file.read(kTextLimit)));
            m_kind = Kind::Text;
            preview = text;
        }
    }
    // Unsupported types and failed loads meet here, so openButton() is set and kind() is Other in
    // both cases.
    if (!preview) {
        m_kind = Kind::Other;
        return makeInfoPanel();
    }

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives the preview all spare height; the bar keeps its own.
    layout->addWidget(preview, 1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 6, 10, 6);
    auto *size = new QLabel(type.comment() + QStringLiteral(" \u2014 ") +
                            Formatters::byteCount(QFileInfo(m_path).size()));
    size->setTextFormat(Qt::PlainText);
    size->setForegroundRole(QPalette::PlaceholderText);
    bar->addWidget(size, 1);
    m_openButton = new QPushButton(QStringLiteral("Open With Default Application"));
    m_openButton->setAutoDefault(false);
    connect(m_openButton, &QPushButton::clicked, this, &PreviewWindow::openWithDefaultApplication);
    bar->addWidget(m_openButton);
    layout->addLayout(bar);
    return content;
}

QWidget *PreviewWindow::makeInfoPanel()
{
    const QFileInfo info(m_path);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(m_path);
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    // This stretch and the one at the end share the spare height, which keeps the group vertically
    // centred.
    layout->addStretch();
    auto *icon = new QLabel;
    icon->setPixmap(iconOf(type).pixmap(kPanelIconSize, kPanelIconSize));
    icon->setAlignment(Qt::AlignHCenter);
    layout->addWidget(icon);
    QLabel *name = plainLabel(visibleControls(info.fileName()));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    name->setFont(bold);
    layout->addWidget(name);
    QLabel *kind = plainLabel(type.comment());
    kind->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(kind);
    QLabel *size = plainLabel(Formatters::byteCount(info.size()));
    size->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(size);
    layout->addSpacing(12);
    m_openButton = new QPushButton(QStringLiteral("Open With Default Application"));
    m_openButton->setDefault(true);
    connect(m_openButton, &QPushButton::clicked, this, &PreviewWindow::openWithDefaultApplication);
    layout->addWidget(m_openButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    return panel;
}

void PreviewWindow::openWithDefaultApplication()
{
    const QUrl url = QUrl::fromLocalFile(m_path);
    if (!isRunnableFile(m_path)) {
        m_urls->open(url);
        return;
    }
    const QString name = visibleControls(QFileInfo(m_path).fileName());
    const DialogPresenter::Confirmation question{
        QStringLiteral("Cairnbox"),
        QStringLiteral("Open \u201C") + name + QStringLiteral("\u201D?"),
        QStringLiteral("This file can run programs on your computer. Open it only if you trust "
                       "where it came from."),
        QStringLiteral("Open")};
    // confirm() returns before the answer arrives. The callback holds its own copies of the opener
    // and the URL and never touches this window, so it opens the file that was asked about even if
    // showFile() has changed m_path since.
    m_dialogs->confirm(this, question, [urls = m_urls, url](bool open) {
        if (open)
            urls->open(url);
    });
}

// Runs for the Escape action and the window's close button alike; hiding or deleting the window
// does not come through here, so it emits nothing.
void PreviewWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}
