#pragma once

#include "ui/model/helptopic.h"

#include <QTextBrowser>

class UrlOpener;

// One help article as read-only, selectable rich text: the header with the topic's symbol and
// title, every block in order, and "Next: " with the following topic's title, at most 620 px of
// text wide at the leading edge. Pressing "Next:" reports the topic; a link opens its page
// through `urls`. GUI thread.
class HelpArticleView : public QTextBrowser
{
    Q_OBJECT
public:
    static constexpr int kMaximumTextWidth = 620;
    static constexpr int kMargin = 28;
    static constexpr char kNextScheme[] = "cairnbox-next";

    explicit HelpArticleView(UrlOpener *urls, QWidget *parent = nullptr);

    // The article shown; meaningless while blank.
    HelpTopic topic() const { return m_topic; }
    bool isBlank() const { return m_blank; }
    // Builds the article afresh, scrolled to its top.
    void show(HelpTopic topic);
    // Shows no article.
    void showBlank();

Q_SIGNALS:
    void nextRequested(HelpTopic topic);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addImages();
    void follow(const QUrl &url);
    void fitWidth();

    UrlOpener *m_urls;
    HelpTopic m_topic = HelpTopic::GettingStarted;
    bool m_blank = false;
};
