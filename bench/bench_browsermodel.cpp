// The browser model with many items, printing figures. Run under tests/support/with-services.sh
// (it needs the test keyring, and moto for all but "rows"):
//   bench_browsermodel rows [COUNT]          filter and sort COUNT listed items (100000)
//   bench_browsermodel unfold [FOLDERS FILES] tree unfold of FOLDERS x FILES objects on moto
//   bench_browsermodel seed BUCKET COUNT     put COUNT empty objects into BUCKET's root on moto
//   bench_browsermodel list BUCKET [RUNS]    list BUCKET's root on moto through the model
//   bench_browsermodel upload FOLDER BUCKET  upload a local folder through the transfer queue
//   bench_browsermodel enqueue FOLDER BUCKET the upload call alone (walk and queueing), then
//                                            cancel
//   bench_browsermodel download BUCKET PREFIX FOLDER FILES  download a folder of FILES files
//                                            through the queue
#include "benchwaits.h"
#include "core/accounts/accountstore.h"
#include "core/async/sleeper.h"
#include "core/s3/r2client.h"
#include "core/s3/s3object.h"
#include "core/transfers/transfermanager.h"
#include "support/faultserver.h"
#include "support/motofixture.h"
#include "support/testservices.h"
#include "ui/model/browsermodel.h"
#include "ui/model/uploadwalk.h"
#include "ui/support/s3replies.h"
#include "ui/support/testaccounts.h"
#include "ui/support/testshellservices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/resource.h>

namespace {

// Times BrowserModel from outside: main picks one scenario by its first argument and returns that
// scenario's result as the exit code. Every scenario but seeding builds a Browser, which ties an
// account store, a transfer queue and the model to one S3 endpoint, opens a bucket and waits until
// the model or the queue reports that it is idle. The filter and sort scenario is fed scripted
// replies inside the process, while the others talk to moto. Buckets filled by seed are there for
// a later list run, so those two go in that order. All figures go through this one stream.
QTextStream out(stdout);

// Takes the VmRSS line of the proc file, drops the six characters of its label and reads the first
// word, which is in KiB: 204800 gives 200 MiB. Where the file cannot be opened or has no such line
// the result is 0.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// User and system CPU of the whole process, every thread, in milliseconds.
double processCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are joined into milliseconds: 2 s and 500000 us give 2500. Callers
    // subtract two readings, since the value counts from the start of the process.
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Wall time of the work; its CPU time on this thread goes to `cpu` when given (the figure that
// a loaded machine disturbs least).
template <typename F> double milliseconds(F &&work, double *cpu = nullptr)
{
    QElapsedTimer timer;
    const double cpuStart = threadCpuMilliseconds();
    // Started after the first CPU reading, so that the wall time leaves that call out. When the
    // work waits in an event loop, whatever else runs on this thread meanwhile counts towards its
    // CPU time too.
    timer.start();
    work();
    if (cpu)
        *cpu = threadCpuMilliseconds() - cpuStart;
    return double(timer.nsecsElapsed()) / 1e6;
}

// One account, its store, the queue and the model, ready to open a bucket. The waits return on
// failure as well as success, so a caller that needs the outcome must look at the listing error or
// at the phase of each transfer.
struct Browser
{
    // The order of these members matters: they are destroyed from the bottom up, so the model goes
    // before the queue and the account store to which it was given plain pointers.
    std::unique_ptr<AccountStore> accounts = std::make_unique<AccountStore>();
    std::unique_ptr<TransferManager> transfers = std::make_unique<TransferManager>();
    std::unique_ptr<BrowserModel> model;
    Account account = TestAccounts::make(QStringLiteral("Bench"));

    explicit Browser(const QUrl &endpoint)
    {
        // The endpoint is set before the model is built, so that no request of the model can start
        // out towards another server.
        TestAccounts::pointS3At(endpoint);
        accounts->add(account, QStringLiteral("bench"));
        model = std::make_unique<BrowserModel>(
            accounts.get(), transfers.get(),
            testShellServices(nullptr, nullptr, std::make_shared<TimerSleeper>()));
    }

    // Until `count` transfers (at least one) were queued and none is active.
    void waitForTransfers(qsizetype count = 1) const
    {
        // Both conditions are needed. A queue into which nothing has been put yet has no active
        // transfers either, and a queue filled in steps can run idle between two steps, so an
        // active count of 0 alone could end the wait too early.
        waitFor(
            transfers.get(),
            [this, count] {
                return transfers->transfers().size() >= count && transfers->activeCount() == 0;
            },
            &TransferManager::activeTransfersChanged);
    }

    // Meant to follow open() directly, as a model that is not loading satisfies the condition at
    // once.
    void waitForListing() const
    {
        waitFor(
            model.get(), [this] { return !model->isLoading(); }, &BrowserModel::isLoadingChanged);
    }
};

int rows(int count)
{
    // Pages of 1000 from a scripted server: 1 in 50 a folder, the rest files of mixed kinds,
    // sizes and dates.
    FaultServer server;
    static const char *const extensions[] = {"jpg", "txt", "pdf", "png", "md", "bin", "", "mov"};
    // Rounds up, so that a part page gets its own reply: 2500 items give 3 pages, 1000 items give
    // 1. The qMin below then ends the last page at the count.
    const int pages = (count + 999) / 1000;
    for (int p = 0; p < pages; ++p) {
        QList<S3Object> objects;
        QStringList folders;
        for (int i = p * 1000; i < qMin(count, (p + 1) * 1000); ++i) {
            // A full page has 20 folders and 980 files. Folder entries use up an index too, so
            // files and folders together come to the count.
            if (i % 50 == 0) {
                folders.append(QStringLiteral("folder %1/").arg(i));
                continue;
            }
            const QString extension = QString::fromLatin1(extensions[i % 8]);
            // The multiplication scatters the numbers, so that names do not arrive in sorted
            // order: with 100000 items, index 13 becomes "Photo 2947.bin" and index 14 "Photo
            // 10866", whose empty extension also drops the dot. The last value is the index as 32
            // hexadecimal digits, different for each file.
            objects.append({QStringLiteral("Photo %1%2%3")
                                .arg((i * 7919) % count)
                                .arg(extension.isEmpty() ? QString() : QStringLiteral("."))
                                .arg(extension),
                            qint64((i * 104729) % 5000000),
                            QDateTime::fromSecsSinceEpoch(1700000000 + (i * 37) % 9000000, Qt::UTC),
                            QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))});
        }
        // Every reply is queued before the model opens the bucket. The flag is true on all pages
        // but the last, which is what makes the model ask for another page and then stop.
        server.enqueue(FaultServer::Reply::ok(S3Replies::objectPage(
            objects, folders, p + 1 < pages, QStringLiteral("page-%1").arg(p + 1))));
    }

    // Read after the replies have been built, so that their memory belongs to the baseline and not
    // to the model's share.
    const double before = residentMiB();
    Browser browser(server.url());
    // A view reads the rows after every change, as the table does.
    qsizetype shown = 0;
    double publishing = 0;
    // Reading the rows is part of the timed work, so a rebuild put off until displayedRows() is
    // called would be counted. The sum is printed before the filters run, so the changes they
    // cause do not enter it.
    QObject::connect(browser.model.get(), &BrowserModel::rowsChanged, [&] {
        publishing += milliseconds([&] { shown = browser.model->displayedRows().size(); });
    });
    const double listing = milliseconds([&] {
        browser.model->open(browser.account, QStringLiteral("bucket"));
        browser.waitForListing();
    });
    // Ends the program, because filter and sort times over a partial list would look like good
    // figures.
    if (browser.model->listingError())
        qFatal("listing failed: %s", qPrintable(*browser.model->listingError()));
    const double listed = residentMiB();
    out << count << " items listed in " << pages << " pages: " << listing << " ms in all, "
        << publishing << " ms of it rebuilding rows (" << shown << " rows)\n";

    // The text grows by one character at a time, as it does when typed, and the last step clears
    // it again, so that the sorts below start without a filter.
    for (const QString &typed : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"),
                                 QStringLiteral("123."), QString()}) {
        double cpu = 0;
        const double ms = milliseconds(
            [&] {
                browser.model->setSearchText(typed);
                shown = browser.model->displayedRows().size();
            },
            &cpu);
        out << "filter \"" << typed << "\": " << ms << " ms (" << cpu << " ms CPU; goal 10 ms), "
            << shown << " rows\n";
    }
    const QList<std::pair<BrowserColumn, const char *>> columns{{BrowserColumn::Name, "name"},
                                                                {BrowserColumn::Size, "size"},
                                                                {BrowserColumn::Kind, "kind"},
                                                                {BrowserColumn::Modified, "date"}};
    // Puts the rows into an order other than the first one measured. Without it, sorting by name
    // ascending could be the order already in force, and the first figure would time no work.
    browser.model->setSortOrder({BrowserColumn::Name, Qt::DescendingOrder});
    for (const auto &[column, title] : columns) {
        for (const Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            double cpu = 0;
            const double ms = milliseconds(
                [&] {
                    browser.model->setSortOrder({column, direction});
                    shown = browser.model->displayedRows().size();
                },
                &cpu);
            out << "sort by " << title
                << (direction == Qt::AscendingOrder ? " ascending" : " descending") << ": " << ms
                << " ms (" << cpu << " ms CPU; goal 10 ms)\n";
        }
    }
    // The loop above ended with date descending, so sorting by size ascending is a real change
    // here too. Setting the filter stays outside the timing.
    browser.model->setSearchText(QStringLiteral("12"));
    const double filteredSorted = milliseconds([&] {
        browser.model->setSortOrder({BrowserColumn::Size, Qt::AscendingOrder});
        shown = browser.model->displayedRows().size();
    });
    out << "filtered \"12\" and re-sorted by size: " << filteredSorted << " ms\n";
    // The model share is all growth since the baseline, so it includes whatever else the process
    // has allocated since then.
    out << "resident memory: " << before << " MiB before, " << listed << " MiB listed, "
        << residentMiB() << " MiB after sorting (model share about " << residentMiB() - before
        << " MiB)\n";
    return 0;
}

int unfold(int folders, int files)
{
    MotoFixture moto;
    // A fresh name for each run keeps objects of an earlier run from adding rows and listing
    // requests.
    const QString bucket = TestServices::uniqueName(QStringLiteral("unfold"));
    moto.createBucket(bucket);
    QStringList keys;
    // With the default 500 folders of 50 files this makes 25000 keys, such as
    // folder-007/file-3.txt. The padding also yields the folder-000/ row that the simulated view
    // looks up below.
    for (int f = 0; f < folders; ++f)
        for (int i = 0; i < files; ++i)
            keys.append(
                QStringLiteral("folder-%1/file-%2.txt").arg(f, 3, 10, QLatin1Char('0')).arg(i));
    QElapsedTimer seeding;
    seeding.start();
    moto.putObjects(bucket, keys);
    out << "seeded " << keys.size() << " objects in " << folders << " folders in "
        << seeding.elapsed() << " ms\n";

    Browser browser(moto.url());
    int childListings = 0;
    QObject::connect(browser.model.get(), &BrowserModel::loadingFoldersChanged, [&] {
        // Only a rise in the number of loading folders counts as a new request. A fall just
        // updates the remembered number, so that the next rise is seen against it.
        static qsizetype last = 0;
        if (browser.model->loadingFolders().size() > last)
            ++childListings;
        last = browser.model->loadingFolders().size();
    });
    // A view follows every change: it reads the rows and remaps one persistent index.
    double viewTotal = 0;
    double viewLongest = 0;
    int changes = 0;
    QObject::connect(browser.model.get(), &BrowserModel::rowsChanged, [&] {
        const double one = milliseconds([&] {
            (void)browser.model->displayedRows().size();
            (void)browser.model->rowOfKey(QStringLiteral("folder-000/"));
        });
        viewTotal += one;
        viewLongest = qMax(viewLongest, one);
        ++changes;
    });
    // Set before open(), so that one timed step covers both the listing of the bucket and the
    // unfolding of its folders.
    browser.model->setViewMode(BrowserViewMode::Tree);
    const double ms = milliseconds([&] {
        browser.model->open(browser.account, bucket);
        // Both flags have to be clear, and a change of either is watched: the bucket's own listing
        // can be finished while its folders are still being unfolded.
        waitFor(
            browser.model.get(),
            [&] { return !browser.model->isLoading() && !browser.model->isExpandingAll(); },
            &BrowserModel::isLoadingChanged, &BrowserModel::isExpandingAllChanged);
    });
    out << "unfolded " << browser.model->displayedRows().size() << " rows, "
        << browser.model->expandedFolders().size() << " folders open, in " << ms << " ms; "
        << 1 + childListings << " listing requests (1 of the bucket, one per folder); message: "
        << browser.model->errorMessage().value_or(QStringLiteral("none")) << "\n";
    out << "a view following the rows: " << changes << " changes, " << viewTotal
        << " ms in all, the longest " << viewLongest << " ms\n";
    return 0;
}

// Creates the bucket and fills it through the fixture alone, without a model. The six-digit
// padding makes the order of the names match the order of the numbers: file-000002.txt comes
// before file-000010.txt.
int seed(const QString &bucket, int count)
{
    MotoFixture moto;
    moto.createBucket(bucket);
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("file-%1.txt").arg(i, 6, 10, QLatin1Char('0')));
    QElapsedTimer seeding;
    seeding.start();
    moto.putObjects(bucket, keys);
    out << "seeded " << count << " objects in " << seeding.elapsed() << " ms\n";
    return 0;
}

// Opens the same bucket again in each run with one Browser, so later runs measure a model that has
// already listed it.
int list(const QString &bucket, int runs)
{
    Browser browser(TestServices::moto());
    QList<double> walls;
    for (int run = 0; run < runs; ++run) {
        double cpu = 0;
        walls.append(milliseconds(
            [&] {
                browser.model->open(browser.account, bucket);
                browser.waitForListing();
            },
            &cpu));
        if (browser.model->listingError())
            qFatal("listing failed: %s", qPrintable(*browser.model->listingError()));
        out << "listing of " << browser.model->itemCount()
            << " items through the model: " << walls.last() << " ms (" << cpu
            << " ms GUI thread CPU)\n";
    }
    // Sorted only after each run has printed its own time. With 3 runs the middle is index 1; with
    // 4 it is index 2, the upper of the two middle times.
    std::sort(walls.begin(), walls.end());
    out << "median: " << walls.at(walls.size() / 2) << " ms\n";
    return 0;
}

// Serves two modes: with untilDone it waits for the transfers and reports failures, without it
// only the cost of the call is measured.
int upload(const QString &folder, const QString &bucket, bool untilDone)
{
    MotoFixture moto;
    moto.createBucket(bucket);
    // Planning the walk by itself first shows how much of the upload() call below is spent
    // searching the folder.
    const double walk = milliseconds(
        [&] { out << UploadWalk::plan({folder}, QString()).entries.size() << " files found; "; });
    out << "the walk alone: " << walk << " ms\n";
    out.flush();
    Browser browser(moto.url());
    // The upload call names no destination, so the bucket has to be open before it.
    browser.model->open(browser.account, bucket);
    browser.waitForListing();
    QElapsedTimer whole;
    whole.start();
    const double cpuStart = processCpuMilliseconds();
    const double call = milliseconds([&] { browser.model->upload({folder}); });
    out << "upload() on the GUI thread (walk and " << browser.transfers->transfers().size()
        << " transfers queued): " << call << " ms\n";
    out.flush();
    if (!untilDone) {
        // The call has been timed by now, so the queued transfers are dropped and the exit code is
        // 0 however many there were.
        browser.transfers->cancelAll();
        return 0;
    }
    browser.waitForTransfers();
    int failed = 0;
    // Each comparison adds 0 or 1, so every transfer that ended in a phase other than Completed
    // counts as failed. One is enough for exit code 1.
    for (const auto &transfer : browser.transfers->transfers())
        failed += transfer->state().phase != TransferState::Phase::Completed;
    out << "whole upload through the queue: " << whole.elapsed() << " ms, " << failed
        << " failed; process CPU " << processCpuMilliseconds() - cpuStart << " ms\n";
    return failed == 0 ? 0 : 1;
}

// Uses a bucket that already exists and creates none. The expected number has to match the files
// below the prefix: with a smaller one the wait may end while later pages are still to be queued.
int download(const QString &bucket, const QString &prefix, const QString &folder, int expected)
{
    Browser browser(TestServices::moto());
    browser.model->open(browser.account, bucket);
    browser.waitForListing();
    // Started before download(), so the listing of the folder is part of the printed time.
    QElapsedTimer whole;
    whole.start();
    // Covers all threads, so the CPU figure can exceed the wall time printed beside it.
    const double cpuStart = processCpuMilliseconds();
    browser.model->download({BrowserItem::folder(prefix)}, folder);
    // The folder's listing queues its files page by page.
    browser.waitForTransfers(expected);
    int failed = 0;
    for (const auto &transfer : browser.transfers->transfers())
        failed += transfer->state().phase != TransferState::Phase::Completed;
    out << "whole download of " << browser.transfers->transfers().size()
        << " files through the queue: " << whole.elapsed() << " ms, " << failed
        << " failed; process CPU " << processCpuMilliseconds() - cpuStart << " ms\n";
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CairnboxBench"));
    const QStringList args = app.arguments().mid(1);
    // value() gives an empty string when there is no argument, so a bare call ends at the usage
    // message with exit code 2.
    const QString mode = args.value(0);
    int result = 2;
    if (mode == QLatin1String("rows"))
        result = rows(args.value(1, QStringLiteral("100000")).toInt());
    else if (mode == QLatin1String("unfold"))
        result = unfold(args.value(1, QStringLiteral("500")).toInt(),
                        args.value(2, QStringLiteral("50")).toInt());
    else if (mode == QLatin1String("seed") && args.size() == 3)
        result = seed(args[1], args[2].toInt());
    else if (mode == QLatin1String("list") && args.size() >= 2)
        result = list(args[1], args.value(2, QStringLiteral("3")).toInt());
    else if ((mode == QLatin1String("upload") || mode == QLatin1String("enqueue")) &&
             args.size() == 3)
        result = upload(args[1], args[2], mode == QLatin1String("upload"));
    else if (mode == QLatin1String("download") && args.size() == 5)
        result = download(args[1], args[2], args[3], args[4].toInt());
    else
        qWarning("usage: see the head of bench_browsermodel.cpp");
    out.flush();
    return result;
}
