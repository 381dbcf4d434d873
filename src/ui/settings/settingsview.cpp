/*
 * Puts the two panes in tabs, fits the window to the one on show and turns the model's current
 * sheet into a dialog. sheetChanged runs updateSheet(), which keeps, replaces or closes the dialog
 * by comparing sheet ids. When the user finishes the dialog, its handler clears the sheet in the
 * model.
 */
#include "ui/settings/settingsview.h"

#include "ui/common/symbolicon.h"
#include "ui/model/appmodel.h"
#include "ui/settings/accountspane.h"
#include "ui/settings/generalpane.h"

#include <QDialog>
#include <QIcon>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

SettingsView::SettingsView(AppModel *model, ShellServices services, SheetFactory makeSheet,
                           QWidget *parent)
    : QWidget(parent), m_model(model), m_makeSheet(std::move(makeSheet)), m_tabs(new QTabWidget),
      m_accounts(new AccountsPane(model)),
      m_general(new GeneralPane(model->transfers(), services.panels))
{
    m_tabs->addTab(m_accounts, symbolIcon(Symbol::PersonCropCircle), QStringLiteral("Accounts"));
    m_tabs->addTab(m_general, symbolIcon(Symbol::Gearshape), QStringLiteral("General"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_tabs);

    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsView::fitShownPane);
    connect(model, &AppModel::sheetChanged, this, &SettingsView::updateSheet);
    fitShownPane();
    updateSheet();
}

// The dialog belongs to window(), so it can outlast this body, and the connection would last until
// ~QObject. Cutting it here keeps the finished handler from touching destroyed members.
SettingsView::~SettingsView()
{
    if (m_sheet)
        m_sheet->disconnect(this);
}

void SettingsView::fitShownPane()
{
    // QTabWidget is as high as its highest page; the window is as high as the shown one.
    const QWidget *shown = m_tabs->currentWidget();
    const int frame =
        2 * m_tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabs);
    // A 30 px tab bar, a 200 px pane and a 1 px frame give 30 + 200 + 2 = 232 px.
    m_tabs->setFixedSize(kWidth, m_tabs->tabBar()->sizeHint().height() +
                                     shown->sizeHint().height() + frame);
    adjustSize();
}

void SettingsView::showEvent(QShowEvent *event)
{
    // The window around the view takes the view's size, so its height follows the shown pane.
    if (QWidget *top = window(); top != this && top->layout())
        top->layout()->setSizeConstraint(QLayout::SetFixedSize);
    QWidget::showEvent(event);
}

void SettingsView::updateSheet()
{
    const std::optional<AppSheet> &asked = m_model->sheet();
    // Only a connect-account sheet this window asked for: never an empty dialog.
    const bool ours = asked && asked->origin() == AppSheet::Origin::Settings &&
                      asked->kind() == AppSheet::Kind::ConnectAccount;
    const QString id = ours ? asked->id() : QString();
    // The same sheet announced again keeps its dialog, along with what the user has typed in it.
    if (m_sheet && id == m_sheetID)
        return;
    if (m_sheet) {
        QDialog *old = m_sheet;
        // Forgotten and disconnected before close(), because close() emits finished, and the
        // handler would then clear the sheet that is replacing this one.
        m_sheet = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_sheetID = id;
    if (!ours || !m_makeSheet)
        return;
    QDialog *dialog = m_makeSheet(*asked, window());
    if (!dialog)
        return;
    m_sheet = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_sheet != dialog)
            return;
        // Cleared before setSheet(), so that an updateSheet() run from within that call finds no
        // dialog to close a second time.
        m_sheet = nullptr;
        dialog->deleteLater();
        m_model->setSheet(std::nullopt);
    });
    dialog->open();
}
