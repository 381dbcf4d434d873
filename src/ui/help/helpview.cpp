/*
 * Keeps the search text, the tree of topics and the article in step. A new search text refills the
 * tree through rebuildList, while a choice in the tree goes to the AppModel, whose
 * helpTopicChanged signal comes back to showTopic, which marks the row and loads the article. Rows
 * last only until the next search, so they are looked up by topic and not remembered. Refilling
 * the tree and marking a row run with the tree's signals blocked, or they would pass for a choice
 * by the user.
 */
#include "ui/help/helpview.h"

#include "ui/common/formatters.h"
#include "ui/common/symbolicon.h"
#include "ui/help/helparticleview.h"
#include "ui/model/appmodel.h"
#include "ui/model/helpsearch.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Set on topic rows only: a section header holds no value under this role, so isValid() tells the
// two apart. Test it before toInt(), which turns a missing value into 0.
constexpr int kTopicRole = Qt::UserRole;
constexpr int kSidebarMinimumWidth = 200;
constexpr int kSidebarIdealWidth = 230;
constexpr int kSidebarMaximumWidth = 300;

} // namespace

HelpView::HelpView(AppModel *model, UrlOpener *urls, QWidget *parent)
    : QWidget(parent), m_model(model), m_search(new QLineEdit), m_list(new QTreeWidget),
      m_article(new HelpArticleView(urls))
{
    m_search->setPlaceholderText(QStringLiteral("Search Help"));
    m_search->setClearButtonEnabled(true);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    // The user cannot fold a section, so rebuildList has to expand each header itself.
    m_list->setItemsExpandable(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIndentation(8);

    auto *sidebar = new QWidget;
    sidebar->setMinimumWidth(kSidebarMinimumWidth);
    sidebar->setMaximumWidth(kSidebarMaximumWidth);
    auto *sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(8, 8, 0, 0);
    sidebarLayout->addWidget(m_search);
    sidebarLayout->addWidget(m_list, 1);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(sidebar);
    splitter->addWidget(m_article);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kSidebarIdealWidth, 10 * kSidebarIdealWidth});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(m_search, &QLineEdit::textChanged, this, &HelpView::rebuildList);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &HelpView::listSelectionChanged);
    connect(m_list, &QAbstractItemView::activated, this, &HelpView::openTopic);
    // The first match a search shows is already selected: a click on it chooses it.
    connect(m_list, &QAbstractItemView::clicked, this, &HelpView::openTopic);
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
    connect(m_article, &HelpArticleView::nextRequested, model,
            [model](HelpTopic topic) { model->setHelpTopic(topic); });
    connect(model, &AppModel::helpTopicChanged, this, &HelpView::showTopic);
    // The search field has sent no textChanged yet, so the first fill and the first article need
    // this call.
    rebuildList();
}

// Scans the tree afresh on each call. rebuildList deletes every row, so a returned pointer must
// not be kept across a change of the search text.
QTreeWidgetItem *HelpView::item(HelpTopic topic) const
{
    for (int s = 0; s < m_list->topLevelItemCount(); ++s) {
        QTreeWidgetItem *section = m_list->topLevelItem(s);
        for (int t = 0; t < section->childCount(); ++t) {
            if (section->child(t)->data(0, kTopicRole).toInt() == int(topic))
                return section->child(t);
        }
    }
    return nullptr;
}

bool HelpView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        if (QTreeWidgetItem *first = firstTopic()) {
            // Onto the first topic without choosing it: Return opens it.
            m_list->setFocus(Qt::TabFocusReason);
            // NoUpdate moves the current row but leaves the selection alone, so
            // listSelectionChanged does not run and the topic stays.
            m_list->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // Over the section headers, which are no topics: on one, the selection would spring
            // back to the shown topic.
            QTreeWidgetItem *next = m_list->currentItem();
            if (!next) {
                next = firstTopic();
            } else {
                // From the last topic of one section, Down first reaches the next section's
                // header, which has no topic value, and goes on to the topic below it. From the
                // very first topic, Up passes its header and ends at null.
                do {
                    next = key == Qt::Key_Down ? m_list->itemBelow(next) : m_list->itemAbove(next);
                } while (next && !next->data(0, kTopicRole).isValid());
            }
            // Making a row current also selects it, which sets the topic through
            // listSelectionChanged. With no row to go to, the key is still consumed, so the tree's
            // own handling cannot step onto a header.
            if (next)
                m_list->setCurrentItem(next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem *HelpView::firstTopic() const
{
    QTreeWidgetItem *section = m_list->topLevelItem(0);
    // rebuildList adds a header only together with a topic, so an existing section has a first
    // child.
    return section ? section->child(0) : nullptr;
}

void HelpView::openTopic(const QModelIndex &row)
{
    const QVariant topic = row.data(kTopicRole);
    if (topic.isValid())
        m_model->setHelpTopic(HelpTopic(topic.toInt()));
}

void HelpView::rebuildList()
{
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        const QList<HelpTopic> topics =
            HelpSearch::filteredTopics(m_search->text(), Formatters::keys);
        for (HelpSection helpSection : allHelpSections()) {
            QTreeWidgetItem *header = nullptr;
            for (HelpTopic topic : topics) {
                if (section(topic) != helpSection)
                    continue;
                if (!header) {
                    header = new QTreeWidgetItem(m_list, {rawValue(helpSection)});
                    // Without ItemIsSelectable a header can still become the current row when
                    // clicked; listSelectionChanged deals with that case.
                    header->setFlags(Qt::ItemIsEnabled);
                    QFont bold = header->font(0);
                    bold.setBold(true);
                    header->setFont(0, bold);
                    header->setForeground(0, palette().brush(QPalette::PlaceholderText));
                }
                auto *row = new QTreeWidgetItem(header, {title(topic)});
                row->setIcon(0, symbolIcon(symbol(topic)));
                row->setData(0, kTopicRole, int(topic));
            }
            if (header)
                header->setExpanded(true);
        }
    }
    QTreeWidgetItem *shown = shownRow();
    markShown(shown);
    if (!shown) {
        if (!m_article->isBlank())
            m_article->showBlank();
        return;
    }
    // Taken from the row, not from the model: if the search hides topic T and matches A and B, the
    // article shows A while the model keeps T. Once the search is cleared, T has a row again and
    // its article returns.
    const auto topic = HelpTopic(shown->data(0, kTopicRole).toInt());
    // Typing on keeps the article's place while it still matches.
    if (m_article->isBlank() || m_article->topic() != topic)
        m_article->show(topic);
}

QTreeWidgetItem *HelpView::shownRow() const
{
    if (QTreeWidgetItem *row = item(m_model->helpTopic().value_or(HelpTopic::GettingStarted)))
        return row;
    return firstTopic();
}

void HelpView::markShown(QTreeWidgetItem *row)
{
    // Without this block, setSelected would reach listSelectionChanged and turn a first match that
    // is merely shown into the model's topic.
    const QSignalBlocker blocker(m_list);
    m_list->clearSelection();
    // A cleared topic shows "Getting Started" while no row is highlighted.
    if (!row || (!m_model->helpTopic() && row == item(HelpTopic::GettingStarted)))
        return;
    row->setSelected(true);
    // The arrow keys in eventFilter start from the current row, so it has to move along with the
    // selection.
    m_list->setCurrentItem(row);
    m_list->scrollToItem(row);
}

void HelpView::showTopic()
{
    const std::optional<HelpTopic> topic = m_model->helpTopic();
    // A topic chosen elsewhere (a help button, "Next:") shows, with the list that holds it.
    if (topic && !item(*topic) && !m_search->text().isEmpty()) {
        // Clearing the field runs rebuildList before clear() returns; it lists the topic again,
        // marks it and shows its article, so nothing is left to do here.
        m_search->clear();
        return;
    }
    markShown(shownRow());
    m_article->show(topic.value_or(HelpTopic::GettingStarted));
}

void HelpView::listSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        const QTreeWidgetItem *current = m_list->currentItem();
        if (current && !current->data(0, kTopicRole).isValid()) {
            // A click on a section header is no choice: the topic's row stays selected.
            showTopic();
            return;
        }
        // A selection the user cleared; a search that hid the row keeps the topic.
        if (m_model->helpTopic() && item(*m_model->helpTopic()))
            m_model->setHelpTopic(std::nullopt);
        return;
    }
    // Headers cannot be selected, so the row does hold a topic. The model's signal leads back to
    // showTopic, whose marking is blocked from calling this slot again.
    m_model->setHelpTopic(HelpTopic(selected.first()->data(0, kTopicRole).toInt()));
}
