#pragma once

#include "ui/model/helptopic.h"

#include <QWidget>

#include <optional>

class AppModel;
class HelpArticleView;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class UrlOpener;

// The content of the "Cairnbox Help" window: beside each other a sidebar with "Search Help" over
// the sections and their topics that match it (a section without a match is left out), and the
// article of AppModel::helpTopic ("Getting Started" while it names none). The list's selection
// and AppModel::helpTopic follow each other. Searching never changes the topic, but the article
// is always one the list holds: while the search hides the topic, the first match shows (chosen
// only once it is clicked or opened), or no article when nothing matches; a topic set while the
// search hides it clears the search. Down in the search field moves into the list at its first
// topic; Return there opens the topic. GUI thread.
class HelpView : public QWidget
{
    Q_OBJECT
public:
    HelpView(AppModel *model, UrlOpener *urls, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QTreeWidget *topicList() const { return m_list; }
    HelpArticleView *article() const { return m_article; }
    // The list's row of a topic the search shows; null otherwise.
    QTreeWidgetItem *item(HelpTopic topic) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void showTopic();
    void listSelectionChanged();
    void openTopic(const QModelIndex &row);
    QTreeWidgetItem *firstTopic() const;
    // The row of the article to show: the topic's while the list holds it, else the first one.
    QTreeWidgetItem *shownRow() const;
    // Selects `row` (none: nothing) without choosing it.
    void markShown(QTreeWidgetItem *row);

    AppModel *m_model;
    QLineEdit *m_search;
    QTreeWidget *m_list;
    HelpArticleView *m_article;
};
