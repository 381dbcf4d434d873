// The transfers window, the transfers bar and help search under load, on the GUI thread.
// 1. The transfers window and bar with 10,000 finished transfers and 4 running ones, each
//    reporting progress 1000 times a second for 5 s: the GUI thread's busy share and the list's
//    repaints per second.
// 2. Enqueueing 10,000 transfers with the main and transfers windows open: the time per transfer at
// each
//    thousand, and the GUI thread's busy share while they all wait.
// 3. Help search over the twelve articles: the time per keystroke, typing a query letter by
//    letter into the help window's search field.
// Run under the offscreen platform (QT_QPA_PLATFORM=offscreen) or Xvfb.

#include "core/transfers/transfermanager.h"
#include "ui/app/cairnboxapp.h"
#include "ui/app/windowrouter.h"
#include "ui/common/formatters.h"
#include "ui/common/systemclipboard.h"
#include "ui/help/helpview.h"
#include "ui/model/appmodel.h"
#include "ui/model/helpsearch.h"
#include "ui/transfers/transfersbar.h"
#include "ui/transfers/transfersview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Counts the time the GUI thread spends handling events (outermost deliveries only).
class MeasuredApplication : public QApplication
{
public:
    using QApplication::QApplication;

    // Times only the outermost delivery. An event that takes 5 ms, 2 ms of it in a nested paint,
    // adds 5 ms and not 7.
    bool notify(QObject *receiver, QEvent *event) override
    {
        // Counted before the depth check, because paints usually arrive nested inside another
        // event and would otherwise be missed.
        if (event->type() == QEvent::Paint && receiver == m_watched)
            ++m_paints;
        // The outer call's clock is already running here, so this branch only keeps the depth
        // balanced.
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        m_busyNs += clock.nsecsElapsed();
        --m_depth;
        return handled;
    }

    // The pointer is only compared, never dereferenced. Passing null stops the counting, which
    // must happen before the viewport is destroyed, as a later object could get the same address.
    void watch(QObject *viewport) { m_watched = viewport; }
    // Leaves the depth alone, since that tracks calls still on the stack, and keeps the watched
    // object.
    void reset()
    {
        m_busyNs = 0;
        m_paints = 0;
    }
    qint64 busyNs() const { return m_busyNs; }
    int paints() const { return m_paints; }

private:
    // Zero whenever no event is being handled; each path through notify must lower it again.
    int m_depth = 0;
    qint64 m_busyNs = 0;
    int m_paints = 0;
    QObject *m_watched = nullptr;
};

// The cast holds only because main creates a MeasuredApplication as the application object.
MeasuredApplication *measured()
{
    return static_cast<MeasuredApplication *>(QCoreApplication::instance());
}

// Runs the event loop for `duration`, returning the GUI thread's busy share in percent.
double busyShare(std::chrono::milliseconds duration, int *paints = nullptr)
{
    // Work left over from the set-up is handled before the reset, so it does not count towards the
    // share.
    QCoreApplication::processEvents();
    measured()->reset();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Divides by the time that really passed, as the last pass may run beyond `duration`. One
    // second of event handling in five gives 20 %.
    const double share = 100.0 * double(measured()->busyNs()) / double(clock.nsecsElapsed());
    if (paints)
        *paints = measured()->paints();
    return share;
}

void transfersWindowUnderProgress(AppModel &model, QTextStream &out)
{
    TransferManager *queue = model.transfers();
    // Well above the 10,004 transfers enqueued here, so the limit holds none of them back.
    queue->setMaxConcurrent(20000);
    for (int i = 0; i < 10000; ++i) {
        queue->enqueue(Transfer::Kind::Download, QStringLiteral("finished-%1.jpg").arg(i),
                       QStringLiteral("photos/finished-%1.jpg").arg(i), 1'000'000,
                       [](std::stop_token, TransferManager::Progress) {});
    }
    while (queue->activeCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // Declared before the view that takes its address, so it is destroyed after it. The view and
    // bar are built once the 10,000 rows are finished, which keeps that work out of the
    // measurement.
    SystemClipboard clipboard;
    TransfersView view(queue, &clipboard);
    view.resize(480, 320);
    view.show();
    TransfersBar bar(queue);
    bar.show();
    // A scroll area's contents are painted through its viewport, so watching the list itself would
    // miss the repaints.
    measured()->watch(view.list()->viewport());

    // Worker threads use both atomics by reference, so this function must not return before the
    // four transfers have ended.
    std::atomic<qint64> sent = 0;
    std::atomic<bool> stop = false;
    for (int i = 0; i < 4; ++i) {
        queue->enqueue(Transfer::Kind::Upload, QStringLiteral("running-%1.iso").arg(i),
                       QStringLiteral("isos/running-%1.iso").arg(i), 1 << 30,
                       [&sent, &stop](std::stop_token, TransferManager::Progress progress) {
                           auto next = std::chrono::steady_clock::now();
                           qint64 done = 0;
                           while (!stop) {
                               // Five seconds at 1000 reports a second reach about 500 MB, under
                               // the total of 1,073,741,824 bytes, so the progress keeps moving
                               // throughout the measurement.
                               done += 100'000;
                               progress(done, 1 << 30);
                               ++sent;
                               // Sleeping until a fixed schedule, not for a fixed time, keeps the
                               // cost of a report from lowering the rate. A late worker catches up
                               // without sleeping.
                               next += 1ms;
                               std::this_thread::sleep_until(next);
                           }
                       });
    }
    // The measurement starts only once all four are running, so it covers the full load.
    while (queue->runningCount() < 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    int paints = 0;
    const double share = busyShare(5s, &paints);
    stop = true;
    // Waits for the workers to see the flag and for the queue to register their end.
    while (queue->activeCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    measured()->watch(nullptr);

    out << "Transfers window, 10,000 finished + 4 running at 1000 reports/s each, 5 s:\n"
        << "  reports sent          " << sent << " (" << qRound(double(sent) / 5) << "/s)\n"
        << "  GUI thread busy       " << QString::number(share, 'f', 1) << " %\n"
        << "  list repaints         " << qRound(paints / 5.0) << "/s\n";
    out.flush();
    // The queue belongs to the model, which the help search uses later, so the finished rows are
    // dropped here.
    queue->clearFinished();
}

// Uses an app with a model and queue of its own, apart from the model main shares between the
// other two measurements.
void enqueueTenThousand(QTextStream &out)
{
    CairnboxApp app;
    app.show();
    app.windows()->open(QString::fromLatin1(WindowRouter::kTransfers));
    TransferManager *queue = app.model()->transfers();
    QCoreApplication::processEvents();

    // Nothing may run, so every transfer waits.
    queue->setMaxConcurrent(0);
    QElapsedTimer clock;
    clock.start();
    qint64 lastThousand = 0;
    out << "Enqueueing 10,000 transfers with the main and transfers windows open:\n";
    for (int i = 1; i <= 10000; ++i) {
        queue->enqueue(Transfer::Kind::Upload, QStringLiteral("file-%1.txt").arg(i),
                       QStringLiteral("bucket/folder/file-%1.txt").arg(i), 1000,
                       [](std::stop_token, TransferManager::Progress) {});
        // Each block covers 2500 transfers: at 5000 it prints 2501–5000, and 50 ms for the block
        // comes out as 20 µs each. No events are processed in between, so deferred work is not in
        // these times.
        if (i % 2500 == 0) {
            const qint64 now = clock.nsecsElapsed();
            out << "  transfers " << i - 2499 << "–" << i << ": "
                << QString::number(double(now - lastThousand) / 2500 / 1000, 'f', 1)
                << " µs each\n";
            lastThousand = now;
        }
    }
    out << "  total                 " << clock.elapsed() << " ms\n";
    // Handles what the enqueueing posted, so the busy share below shows only the cost of a waiting
    // queue.
    QCoreApplication::processEvents();
    out << "  GUI busy while queued " << QString::number(busyShare(2s), 'f', 2) << " %\n";
    out.flush();
    // With a limit of 0 the transfers would never end by themselves, so they are cancelled before
    // the app goes out of scope.
    queue->cancelAll();
}

void helpSearchPerKeystroke(AppModel &model, QTextStream &out)
{
    const QString query = QStringLiteral("upload files");
    QElapsedTimer clock;
    clock.start();
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        // Searches for "u", "up" and so on to the full 12 characters, which makes 2400 searches
        // over 200 rounds.
        for (qsizetype n = 1; n <= query.size(); ++n)
            HelpSearch::filteredTopics(query.left(n), Formatters::keys);
    }
    const double modelUs = double(clock.nsecsElapsed()) / kRounds / double(query.size()) / 1000;

    HelpView view(&model, nullptr);
    view.resize(860, 600);
    view.show();
    QCoreApplication::processEvents();
    qint64 worstNs = 0;
    qint64 totalNs = 0;
    for (qsizetype n = 1; n <= query.size(); ++n) {
        QElapsedTimer keystroke;
        keystroke.start();
        // setText replaces the whole text, but each step adds one letter as typing would. The
        // events are processed inside the timed span so that the redraw counts.
        view.searchField()->setText(query.left(n));
        QCoreApplication::processEvents();
        const qint64 ns = keystroke.nsecsElapsed();
        worstNs = qMax(worstNs, ns);
        totalNs += ns;
    }
    out << "Help search, typing \"" << query << "\":\n"
        << "  search alone          " << QString::number(modelUs, 'f', 1) << " µs per keystroke\n"
        << "  window, with redraw   "
        << QString::number(double(totalNs) / 1e6 / query.size(), 'f', 2)
        << " ms per keystroke (worst " << QString::number(double(worstNs) / 1e6, 'f', 2)
        << " ms)\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the model reads and may create the account file.
    QTemporaryDir home;
    // Both variables must be set before the model is built, so that it looks in the temporary
    // folder and not in the user's own.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    MeasuredApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared after the application and the temporary folder, so it is destroyed before either of
    // them.
    AppModel model;
    transfersWindowUnderProgress(model, out);
    enqueueTenThousand(out);
    helpSearchPerKeystroke(model, out);
    return 0;
}
