#pragma once

#include "core/accounts/account.h"
#include "ui/common/dialogpresenter.h"
#include "ui/model/appmodel.h"
#include "ui/model/shellservices.h"

#include <QWidget>

#include <memory>
#include <optional>

class QDialog;
class QFrame;
class QSplitter;
class QVBoxLayout;
class SidebarView;
class TransfersBar;

// The main window's content: the sidebar beside the detail column (the browser, the welcome
// view, "No Buckets Yet" or "No Bucket Selected", with the transfers bar under it while
// transfers are active or failures unseen), and the one place where the window's modal
// presentations live: the sheet AppModel::sheet names, the delete-bucket confirmation and the
// alert. Everything it shows follows AppModel; it holds no state of its own beyond the widgets on
// show. GUI thread.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSidebarMinimumWidth = 190;
    static constexpr int kSidebarInitialWidth = 230;
    static constexpr int kSidebarMaximumWidth = 340;

    // `services` gives the message boxes and what the browser opens on the desktop.
    ContentView(AppModel *model, ShellServices services, QWidget *parent = nullptr);
    ~ContentView() override;

    QSplitter *splitter() const { return m_splitter; }
    SidebarView *sidebar() const { return m_sidebar; }
    // The detail content on show.
    QWidget *detail() const { return m_detail; }
    TransfersBar *transfersBar() const { return m_transfersBar; }
    // The sheet on show, or null.
    QDialog *sheet() const { return m_sheet; }

    // The account "No Buckets Yet" names: the first account, when every account's list has
    // loaded empty.
    std::optional<Account> accountWithoutBuckets() const;

private:
    enum class DetailKind { None, Browser, Welcome, NoBuckets, NoSelection };

    void updateDetail();
    void updateTransfersBar();
    void updateSheet();
    void updateConfirmation();
    void updateAlert();
    QDialog *makeSheet();

    AppModel *m_model;
    const ShellServices m_services;
    std::shared_ptr<DialogPresenter> m_dialogs;
    QSplitter *m_splitter;
    SidebarView *m_sidebar;
    QVBoxLayout *m_detailColumn;
    QWidget *m_detail = nullptr;
    DetailKind m_detailKind = DetailKind::None;
    std::optional<Account> m_detailAccount;
    QFrame *m_divider;
    TransfersBar *m_transfersBar;

    QDialog *m_sheet = nullptr;
    QString m_sheetID;
    // Each presentation counts its boxes, so the answer of a box that was replaced is ignored.
    DialogPresenter::Close m_closeConfirmation;
    int m_confirmationGeneration = 0;
    std::optional<AppModel::BucketDeletion> m_confirmationShown;
    DialogPresenter::Close m_closeAlert;
    int m_alertGeneration = 0;
    std::optional<QString> m_alertShown;
};
