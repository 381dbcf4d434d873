#pragma once

#include "ui/model/symbol.h"

#include <QWidget>

class BrowserModel;
class QAction;
class QLabel;
class QLineEdit;

// The browser's bar above the listing: Back and Forward, the bucket's name in bold with the
// subtitle beside it, then the view picker, New Folder, Upload, Download, Delete, Refresh and the
// filter field. It shows the browser's state (enabling, the checked view, the filter text); the
// browser view connects the actions. GUI thread.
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
    QAction *newFolderAction() const { return m_newFolder; }
    QAction *uploadAction() const { return m_upload; }
    QAction *downloadAction() const { return m_download; }
    QAction *deleteAction() const { return m_delete; }
    QAction *refreshAction() const { return m_refresh; }
    QLineEdit *filterField() const { return m_filter; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QAction *addButton(Symbol symbol, const QString &toolTip);
    void showState();
    void showViewMode();
    void showSubtitle();
    void showSearchText();

    BrowserModel *const m_browser;
    QAction *m_back;
    QAction *m_forward;
    QLabel *m_title;
    QLabel *m_subtitle;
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
