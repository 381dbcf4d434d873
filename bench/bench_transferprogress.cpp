// Four running transfers each send about 1000 progress reports a second from their workers while
// the GUI thread is busy part of the time. Prints the reports sent, the deliveries that reached
// the transfers on the GUI thread and the most deliveries ever waiting in the event queue: the
// queue stays bounded (one per transfer) however fast reports arrive or however slow the GUI is.

#include "core/transfers/progressrelay.h"
#include "core/transfers/transfermanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kTransfers = 4;
constexpr auto kReportInterval = 1ms;

struct Run
{
    QString label;
    std::chrono::milliseconds duration;
    std::chrono::milliseconds guiBusyPerTick; // GUI thread blocked this long every 100 ms
    bool paced;                               // 1000/s per transfer, else as fast as possible
};

struct Figures
{
    std::atomic<qint64> sent = 0;
    std::atomic<int> maxPending = 0;
    qint64 delivered = 0;
};

void notePending(Figures &figures)
{
    const int pending = ProgressRelay::pendingDeliveries();
    int seen = figures.maxPending;
    while (pending > seen && !figures.maxPending.compare_exchange_weak(seen, pending)) {
    }
}

void measure(const Run &run, QTextStream &out)
{
    Figures figures;
    TransferManager manager;
    QList<std::shared_ptr<Transfer>> transfers;
    for (int i = 0; i < kTransfers; ++i) {
        transfers << manager.enqueue(
            Transfer::Kind::Upload, QStringLiteral("file-%1").arg(i), QStringLiteral("bench/f"), 0,
            [&figures, run](std::stop_token, TransferManager::Progress progress) {
                const auto start = std::chrono::steady_clock::now();
                const auto end = start + run.duration;
                auto next = start;
                qint64 done = 0;
                while (std::chrono::steady_clock::now() < end) {
                    progress(++done, 1 << 30);
                    ++figures.sent;
                    notePending(figures);
                    if (run.paced) {
                        next += kReportInterval;
                        std::this_thread::sleep_until(next);
                    }
                }
            });
        // Only reports count, not the final count that completion sets.
        Transfer *transfer = transfers.last().get();
        QObject::connect(transfer, &Transfer::transferredBytesChanged, [&figures, transfer] {
            if (transfer->state() == TransferState::running())
                ++figures.delivered;
        });
    }

    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] {
        notePending(figures);
        std::this_thread::sleep_for(run.guiBusyPerTick);
    });
    busy.start(100);

    QElapsedTimer clock;
    clock.start();
    while (std::any_of(transfers.cbegin(), transfers.cend(),
                       [](const auto &t) { return t->state().isActive(); }))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    busy.stop();

    const double seconds = clock.elapsed() / 1000.0;
    out << run.label << ":\n"
        << "  reports sent        " << figures.sent << " (" << qRound(figures.sent / seconds)
        << "/s)\n"
        << "  delivered           " << figures.delivered << " ("
        << qRound(figures.delivered / seconds) << "/s)\n"
        << "  max pending         " << figures.maxPending << " (bound: " << kTransfers << ")\n"
        << "  pending at the end  " << ProgressRelay::pendingDeliveries() << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    measure({QStringLiteral("1000 reports/s per transfer, idle GUI thread"), 3000ms, 0ms, true},
            out);
    measure({QStringLiteral("1000 reports/s per transfer, GUI thread busy 80 ms of every 100"),
             3000ms, 80ms, true},
            out);
    measure({QStringLiteral("unpaced reports, GUI thread busy 80 ms of every 100"), 2000ms, 80ms,
             false},
            out);
    return 0;
}
