#pragma once

#include "ui/model/symbol.h"

#include <QWidget>

class BrowserModel;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;

// The browser's bar above the listing: Back and Forward, the bucket's name in bold with the
// subtitle beside it, then the view picker, New Folder, Upload, Download, Delete, Refresh and the
// filter field (Escape empties it). It shows the browser's state (enabling, the checked view, the
// filter text); the browser view connects the actions. GUI thread.
class BrowserToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserToolbar(BrowserModel *browser, QWidget *parent = nullptr);

    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }
    QAction *listAction() const { return m_list; }
    QAction *iconsAction() const { return m_icons; }
    QAction *treeAction() const { return m_tree; }
    // The list, icons and tree buttons together.
    QWidget *viewPicker() const { return m_viewPicker; }
    QAction *newFolderAction() const { return m_newFolder; }
    QAction *uploadAction() const { return m_upload; }
    QAction *downloadAction() const { return m_download; }
    QAction *deleteAction() const { return m_delete; }
    QAction *refreshAction() const { return m_refresh; }
    QLineEdit *filterField() const { return m_filter; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A tool button in `row`, else in the bar itself.
    QAction *addButton(Symbol symbol, const QString &toolTip, QHBoxLayout *row = nullptr);
    void showState();
    void showViewMode();
    void showSubtitle();
    void showSearchText();

    BrowserModel *const m_browser;
    QAction *m_back;
    QAction *m_forward;
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_viewPicker;
    QAction *m_list;
    QAction *m_icons;
    QAction *m_tree;
    QAction *m_newFolder;
    QAction *m_upload;
    QAction *m_download;
    QAction *m_delete;
    QAction *m_refresh;
    QLineEdit *m_filter;
};
