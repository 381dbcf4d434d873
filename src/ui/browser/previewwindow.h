#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class DialogPresenter;
class QPdfDocument;
class QPushButton;
class UrlOpener;

// The preview window of a fetched file: an image scaled to fit, a PDF paged, text read-only (its
// first MiB), anything else a panel with the file's icon, name, kind and size. Every preview
// offers "Open With Default Application", which asks first when the file could run code. One
// window shows one file; showFile() replaces it. Escape closes it. Emits closed() when the user
// closes it. GUI thread.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Image, Pdf, Text, Other };
    static constexpr qint64 kTextLimit = 1024 * 1024;

    PreviewWindow(std::shared_ptr<DialogPresenter> dialogs, std::shared_ptr<UrlOpener> urls,
                  QWidget *parent = nullptr);
    ~PreviewWindow() override;

    void showFile(const QString &path);
    const QString &path() const { return m_path; }
    Kind kind() const { return m_kind; }
    QPushButton *openButton() const { return m_openButton; }

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *makeContent();
    QWidget *makeInfoPanel();
    void openWithDefaultApplication();

    std::shared_ptr<DialogPresenter> m_dialogs;
    std::shared_ptr<UrlOpener> m_urls;
    QString m_path;
    Kind m_kind = Kind::Other;
    QWidget *m_content = nullptr;
    QPdfDocument *m_document = nullptr;
    QPushButton *m_openButton = nullptr;
};
