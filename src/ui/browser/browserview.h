#pragma once

#include "ui/browser/listingkeys.h"
#include "ui/model/browseritem.h"
#include "ui/model/shellservices.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppModel;
class BrowserModel;
class BrowserToolbar;
class BusyIndicator;
class IconsGrid;
class ListingArea;
class ListingTable;
class MessageBar;
class PathBar;
class PlaceholderView;
class PreviewWindow;
class QMenu;

// The bucket browser of the main window: its bar (navigation, title and subtitle, view picker,
// actions, filter), a message bar for failures that leave the rows usable, the listing (a table
// for list and tree mode, a grid for icons mode) with its status and drop target, and the path
// bar. It holds only what it asks the user (the items awaiting the delete confirmation); every
// other state is the browser model's. Opens the preview window the model asks for. GUI thread.
class BrowserView : public QWidget
{
    Q_OBJECT
public:
    // `services` gives the message boxes and the opener of local files.
    BrowserView(AppModel *model, ShellServices services, QWidget *parent = nullptr);
    ~BrowserView() override;

    BrowserToolbar *toolbar() const { return m_toolbar; }
    MessageBar *messageBar() const { return m_messageBar; }
    ListingArea *listingArea() const { return m_listingArea; }
    ListingTable *table() const { return m_table; }
    IconsGrid *grid() const { return m_grid; }
    PathBar *pathBar() const { return m_pathBar; }
    PreviewWindow *previewWindow() const;

    // The menu of these items (the background menu for none), as a right click shows it.
    QMenu *contextMenu(const QList<BrowserItem> &items);

private:
    void showViewMode();
    void showStatus();
    void showMessage();
    void showPreview();
    void showMenu(const QList<BrowserItem> &items, const QPoint &globalPosition);
    void runKeyCommand(ListingKeys::Command command);
    void open(const BrowserItem &item);
    void confirmDelete(const QList<BrowserItem> &items);

    AppModel *const m_model;
    BrowserModel *const m_browser;
    const ShellServices m_services;
    BrowserToolbar *m_toolbar;
    MessageBar *m_messageBar;
    ListingArea *m_listingArea;
    ListingTable *m_table;
    IconsGrid *m_grid;
    PathBar *m_pathBar;
    BusyIndicator *m_spinner;
    PlaceholderView *m_couldNotLoad;
    PlaceholderView *m_emptyFolder;
    PlaceholderView *m_noResults;
    QPointer<PreviewWindow> m_preview;
    // The items the open delete confirmation is about; empty while none is open.
    QList<BrowserItem> m_confirmDelete;
};
