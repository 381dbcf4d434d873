// Prints how the browser's listing widgets do with 100,000 rows: the GUI thread's CPU time for the
// whole listing with a row selected half-way (goal 0.5 s), republishing the rows when the last
// page arrives with a selected row and a scroll position that must both stay on their item (goal
// 20 ms), one paint of the visible table and of the visible icons grid (goal 16 ms each), and the
// resident memory per listed row, after the first listing and after two reloads (goal 250 bytes).
// The pages come from a local scripted server; run it inside a Secret Service session:
//   tests/support/with-services.sh build/bench/bench_browserviews
#include "benchwaits.h"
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

#include <QFile>

#include <algorithm>
#include <malloc.h>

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

// The resident set after handing freed memory back to the system.
double residentBytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

// The pages of one listing; the last one after `lastDelayMs`.
void enqueueListing(FaultServer &server, int lastDelayMs)
{
    for (int page = 0; page < kPages; ++page) {
        const bool last = page == kPages - 1;
        FaultServer::Reply reply = FaultServer::Reply::ok(S3Replies::listingPage(
            pageKeys(page), {}, !last, last ? QString() : QStringLiteral("t%1").arg(page + 1)));
        if (last)
            reply.delayMs = lastDelayMs;
        server.enqueue(reply);
    }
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
    // Time to check the selection and scroll position before the last page comes in.
    enqueueListing(server, 2000);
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
    QCoreApplication::processEvents();

    QElapsedTimer republish;
    qint64 lastRepublishNs = 0;
    double publishStartCpu = 0;
    double publishingCpu = 0;
    QObject::connect(browser, &BrowserModel::rowsAboutToChange, [&] {
        republish.start();
        publishStartCpu = threadCpuMilliseconds();
    });
    QObject::connect(browser, &BrowserModel::rowsChanged, [&] {
        lastRepublishNs = republish.nsecsElapsed();
        publishingCpu += threadCpuMilliseconds() - publishStartCpu;
    });

    const double emptyBytes = residentBytes();
    const double cpuStart = threadCpuMilliseconds();
    model.setSelection(BucketSelection{account.id, QStringLiteral("bench")});
    // Half-way the user selects a row and scrolls to it.
    waitFor(
        browser, [&] { return browser->itemCount() >= kPages * kPageSize / 2 + 1; },
        &BrowserModel::itemsChanged, &BrowserModel::isLoadingChanged);
    const QString chosen = QStringLiteral("photo-050000.jpg");
    browser->setSelection({chosen});
    table->scrollTo(table->adapter()->index(table->adapter()->rowOfKey(chosen), 0),
                    QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    waitFor(
        browser, [&] { return browser->itemCount() == (kPages - 1) * kPageSize; },
        &BrowserModel::itemsChanged, &BrowserModel::isLoadingChanged);
    QCoreApplication::processEvents();
    const QModelIndex topBefore = table->indexAt(QPoint(1, 1));
    const QString topKey = table->adapter()->keyAt(topBefore.row());

    waitFor(
        browser, [&] { return !browser->isLoading(); }, &BrowserModel::itemsChanged,
        &BrowserModel::isLoadingChanged);
    QCoreApplication::processEvents();
    const double listingCpu = threadCpuMilliseconds() - cpuStart;
    const QModelIndex topAfter = table->indexAt(QPoint(1, 1));
    const bool keptScroll = table->adapter()->keyAt(topAfter.row()) == topKey;
    const QModelIndexList selected = table->selectionModel()->selectedRows();
    const bool keptSelection =
        selected.size() == 1 && table->adapter()->keyAt(selected.first().row()) == chosen;
    const double listedBytes = residentBytes();

    out << "rows: " << table->adapter()->rowCount() << "\n";
    out << "GUI thread CPU for the whole listing, a row selected half-way: "
        << QString::number(listingCpu / 1e3, 'f', 2) << " s (goal 0.5 s), "
        << QString::number(publishingCpu / 1e3, 'f', 2)
        << " s of it between the change signals (model and adapters)\n";
    out << "republish after the last page (model and views): "
        << QString::number(double(lastRepublishNs) / 1e6, 'f', 1) << " ms (goal 20 ms); selection "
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

    // Two reloads must give back what the listing before them held.
    browser->setViewMode(BrowserViewMode::List);
    for (int reload = 0; reload < 2; ++reload) {
        enqueueListing(server, 0);
        browser->load();
        waitFor(
            browser, [&] { return !browser->isLoading(); }, &BrowserModel::itemsChanged,
            &BrowserModel::isLoadingChanged);
        QCoreApplication::processEvents();
    }
    const double reloadedBytes = residentBytes();
    const auto perRow = [&](double bytes) {
        return QString::number((bytes - emptyBytes) / (kPages * kPageSize), 'f', 0);
    };
    out << "resident memory per listed row (malloc_trim first): " << perRow(listedBytes)
        << " bytes listed, " << perRow(reloadedBytes) << " bytes after two reloads (goal 250)\n";
    out.flush();
    return keptSelection && keptScroll ? 0 : 1;
}
