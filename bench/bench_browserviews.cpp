// Prints how long the browser's listing widgets take with 100,000 rows: one paint of the visible
// table and of the visible icons grid (target under 16 ms each), and republishing the rows when
// the last page arrives, with a selected row and a scroll position that must both stay on their
// item. The pages come from a local scripted server; run it inside a Secret Service session:
//   tests/support/with-services.sh build/bench/bench_browserviews
#include "support/faultserver.h"
#include "ui/browser/browserview.h"
#include "ui/browser/iconsgrid.h"
#include "ui/browser/listingadapter.h"
#include "ui/browser/listingtable.h"
#include "ui/model/appmodel.h"
#include "ui/model/browsermodel.h"
#include "ui/support/manualsleeper.h"
#include "ui/support/s3replies.h"
#include "ui/support/scripteddialogs.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"
#include "ui/support/uitesthome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPages = 100;
constexpr int kPageSize = 1000;
constexpr int kPaints = 30;

QStringList pageKeys(int page)
{
    QStringList keys;
    keys.reserve(kPageSize);
    for (int i = 0; i < kPageSize; ++i)
        keys.append(
            QStringLiteral("photo-%1.jpg").arg(page * kPageSize + i, 6, 10, QLatin1Char('0')));
    return keys;
}

// The median of several synchronous repaints, in milliseconds.
double paintMilliseconds(QWidget *viewport)
{
    QList<double> times;
    for (int i = 0; i < kPaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        viewport->repaint();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    UiTestHome home;

    FaultServer server;
    for (int page = 0; page < kPages; ++page) {
        const bool last = page == kPages - 1;
        FaultServer::Reply reply = FaultServer::Reply::ok(S3Replies::listingPage(
            pageKeys(page), {}, !last, last ? QString() : QStringLiteral("t%1").arg(page + 1)));
        // Time to select a row and scroll before the last page comes in.
        if (last)
            reply.delayMs = 2000;
        server.enqueue(reply);
    }
    TestAccounts::pointS3At(server.url());
    const Account account = TestAccounts::connect(QStringLiteral("Bench"));

    const ShellServices services = testShellServices(std::make_shared<ScriptedDialogs>(), nullptr,
                                                     std::make_shared<ManualSleeper>());
    AppModel model(services);
    BrowserView view(&model, services);
    view.resize(1100, 700);
    view.show();
    BrowserModel *browser = model.browser();
    ListingTable *table = view.table();

    QElapsedTimer republish;
    qint64 lastRepublishNs = 0;
    QObject::connect(browser, &BrowserModel::rowsAboutToChange, [&] { republish.start(); });
    QObject::connect(browser, &BrowserModel::rowsChanged,
                     [&] { lastRepublishNs = republish.nsecsElapsed(); });

    model.setSelection(BucketSelection{account.id, QStringLiteral("bench")});
    waitUntil([&] { return browser->items().size() == (kPages - 1) * kPageSize; });
    const QString chosen = QStringLiteral("photo-050000.jpg");
    browser->setSelection({chosen});
    table->scrollTo(table->adapter()->index(table->adapter()->rowOfKey(chosen), 0),
                    QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const QModelIndex topBefore = table->indexAt(QPoint(1, 1));
    const QString topKey = table->adapter()->keyAt(topBefore.row());

    waitUntil([&] { return !browser->isLoading(); });
    QCoreApplication::processEvents();
    const QModelIndex topAfter = table->indexAt(QPoint(1, 1));
    const bool keptScroll = table->adapter()->keyAt(topAfter.row()) == topKey;
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    const bool keptSelection =
        selected.size() == 1 && table->adapter()->keyAt(selected.first().row()) == chosen;

    out << "rows: " << table->adapter()->rowCount() << "\n";
    out << "republish after the last page (model and views): "
        << QString::number(double(lastRepublishNs) / 1e6, 'f', 1) << " ms; selection "
        << (keptSelection ? "kept" : "LOST") << ", scroll position "
        << (keptScroll ? "kept" : "LOST") << "\n";
    out << "paint of the visible table: "
        << QString::number(paintMilliseconds(table->viewport()), 'f', 2) << " ms (median of "
        << kPaints << ")\n";

    browser->setViewMode(BrowserViewMode::Icons);
    QCoreApplication::processEvents();
    QElapsedTimer gridLayout;
    gridLayout.start();
    view.grid()->doItemsLayout();
    const double layoutMs = double(gridLayout.nsecsElapsed()) / 1e6;
    out << "icons grid layout of every cell: " << QString::number(layoutMs, 'f', 1) << " ms\n";
    out << "paint of the visible icons grid: "
        << QString::number(paintMilliseconds(view.grid()->viewport()), 'f', 2) << " ms (median of "
        << kPaints << ")\n";
    out.flush();
    return keptSelection && keptScroll ? 0 : 1;
}
