/*
 * The constructor makes the odd file and, for a FIFO, starts the watchdog thread; the destructor
 * wakes that thread and joins it. Both threads share m_done under m_mutex, and m_wake cuts the
 * watchdog's waits short, so a test that ends early does not sit out the patience.
 */
#include "support/oddfile.h"

#include "core/error.h"

#include <QFile>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

OddFile::OddFile(Kind kind, QString path, int patienceSeconds) : m_path(std::move(path))
{
    const QByteArray name = QFile::encodeName(m_path);
    switch (kind) {
    case Kind::LinkToZeroDevice: {
        const QByteArray device =
            QFile::encodeName(m_deviceFolder.filePath(QStringLiteral("zero")));
        if (::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 5)) != 0)
            m_failure = QStringLiteral("no zero device (mknod: ") + systemErrorText(errno) + u')';
        else if (::symlink(device.constData(), name.constData()) != 0)
            m_failure = QStringLiteral("no link: ") + systemErrorText(errno);
        break;
    }
    case Kind::Fifo:
        if (::mkfifo(name.constData(), 0600) != 0)
            m_failure = QStringLiteral("no FIFO: ") + systemErrorText(errno);
        else
            m_watchdog = std::thread([this, patienceSeconds] { watch(patienceSeconds); });
        break;
    }
}

OddFile::~OddFile()
{
    {
        // Set under the lock, so the watchdog cannot miss it between checking m_done and going to
        // sleep.
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
}

void OddFile::watch(int patienceSeconds)
{
    std::unique_lock lock(m_mutex);
    // True means m_done was set within the patience, so no reader has to be let go.
    if (m_wake.wait_for(lock, std::chrono::seconds(patienceSeconds), [this] { return m_done; }))
        return;
    const QByteArray name = QFile::encodeName(m_path);
    while (!m_done) {
        // Succeeds only while someone has the FIFO open for reading, also one still waiting in
        // open(); the writer's close then ends that reader's wait and its read.
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            m_released = true;
        }
        // The wait gives up the mutex while it sleeps, which lets the destructor set m_done
        // between two rounds.
        m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
    }
}
