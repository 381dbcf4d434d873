/*
 * Shows three stored settings and writes each one back as a string when the user changes it.
 * load() reads them at construction and at each show, with the spin boxes' signals blocked so that
 * reading never runs the write handlers. The transfer limit is also passed to the TransferManager
 * at once. The folder's full path stays in m_folderText, and showFolder() derives the label,
 * tooltip and Reset button from it.
 */
#include "ui/settings/generalpane.h"

#include "core/transfers/transfermanager.h"
#include "ui/model/appmodel.h"
#include "ui/model/appsettings.h"
#include "ui/model/filepanels.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

GeneralPane::GeneralPane(TransferManager *transfers, std::shared_ptr<FilePanels> panels,
                         QWidget *parent)
    : QWidget(parent), m_transfers(transfers), m_panels(std::move(panels)),
      m_concurrent(new QSpinBox), m_threshold(new QSpinBox), m_folder(new QLabel),
      m_choose(new QPushButton(QStringLiteral("Choose\u2026"))),
      m_reset(new QPushButton(QStringLiteral("Reset")))
{
    m_concurrent->setRange(1, 10);
    m_threshold->setRange(50, 1000);
    m_threshold->setSingleStep(50);
    m_threshold->setSuffix(QStringLiteral(" MB"));
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setForegroundRole(QPalette::PlaceholderText);
    // With the Ignored policy a long path does not widen the pane; the layout decides the width
    // and showFolder() cuts the text to it.
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_folder->setMinimumWidth(80);
    // Inside a QDialog, push buttons are auto-default, and Enter in a spin box could otherwise
    // click one of these.
    m_choose->setAutoDefault(false);
    m_reset->setAutoDefault(false);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_choose);
    folderRow->addWidget(m_reset);

    auto *form = new QFormLayout(this);
    form->setContentsMargins(20, 20, 20, 20);
    form->addRow(QStringLiteral("Concurrent transfers:"), m_concurrent);
    form->addRow(QStringLiteral("Multipart uploads above:"), m_threshold);
    form->addRow(QStringLiteral("Download folder"), folderRow);

    load();
    connect(m_concurrent, &QSpinBox::valueChanged, this, [this](int limit) {
        AppSettings::setString(key(AppModel::kMaxConcurrentTransfersKey), QString::number(limit));
        m_transfers->setMaxConcurrent(limit);
    });
    connect(m_threshold, &QSpinBox::valueChanged, this, [](int megabytes) {
        AppSettings::setString(key(kMultipartThresholdKey), QString::number(megabytes));
    });
    connect(m_choose, &QPushButton::clicked, this, &GeneralPane::chooseFolder);
    // Reset stores an empty folder, which load() treats the same as no value.
    connect(m_reset, &QPushButton::clicked, this, [this] { storeFolder(QString()); });
}

QString GeneralPane::shownFolder(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("Ask every time");
    const QString home = QDir::cleanPath(QDir::homePath());
    if (folder == home)
        return QStringLiteral("~");
    // The slash keeps siblings apart: with home /home/ann, /home/ann/Music becomes ~/Music but
    // /home/anna/Music stays whole. A home of "/" is left out, as it would otherwise be matched
    // with a double slash.
    if (home != QLatin1String("/") && folder.startsWith(home + u'/'))
        return u'~' + folder.mid(home.size());
    return folder;
}

void GeneralPane::showEvent(QShowEvent *event)
{
    // A value written elsewhere since shows now.
    load();
    QWidget::showEvent(event);
}

void GeneralPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label's width follows the pane's, so the text is cut again from the full path.
    showFolder();
}

void GeneralPane::load()
{
    // Loading is not a change: the steppers clamp a hand-edited value for display only.
    const QSignalBlocker concurrent(m_concurrent);
    const QSignalBlocker threshold(m_threshold);
    // setValue() clamps to the range: a stored 25 shows as 10 here and stays 25 in the store,
    // because the blocked signal never reaches the handler.
    m_concurrent->setValue(AppSettings::integer(key(AppModel::kMaxConcurrentTransfersKey))
                               .value_or(TransferManager::kDefaultMaxConcurrent));
    m_threshold->setValue(
        AppSettings::integer(key(kMultipartThresholdKey)).value_or(kDefaultMultipartThresholdMB));
    m_folderText = AppSettings::string(key(kDownloadFolderKey)).value_or(QString());
    showFolder();
}

void GeneralPane::showFolder()
{
    const QString shown = shownFolder(m_folderText);
    // The minimum keeps the text from being cut to nothing while the label is narrower than 80 px.
    const int width = qMax(m_folder->width(), m_folder->minimumWidth());
    m_folder->setText(m_folder->fontMetrics().elidedText(shown, Qt::ElideMiddle, width));
    m_folder->setToolTip(m_folderText.isEmpty() ? QString() : shown.toHtmlEscaped());
    m_reset->setVisible(!m_folderText.isEmpty());
}

void GeneralPane::chooseFolder()
{
    if (!m_panels)
        return;
    // The answer may come after the pane is gone, hence the guarded pointer. An empty answer keeps
    // the stored folder; only Reset clears it. The path is cleaned so that shownFolder() can
    // compare it with the cleaned home path.
    m_panels->chooseFolder(window(), m_folderText, [self = QPointer(this)](const QString &folder) {
        if (self && !folder.isEmpty())
            self->storeFolder(QDir::cleanPath(folder));
    });
}

void GeneralPane::storeFolder(const QString &folder)
{
    AppSettings::setString(key(kDownloadFolderKey), folder);
    m_folderText = folder;
    showFolder();
}
