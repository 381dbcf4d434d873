#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Puts something other than a plain file where a test's code expects one: a link to a zero
// device (a read never ends) or a FIFO nobody writes to (opening it for reading waits for a
// writer). The device is a node of its own with the numbers of /dev/zero, in a folder of its
// own: code that wrongly writes through the link as root replaces that node, never the system's.
// For a FIFO a watchdog thread stands by: once the patience has passed, it opens the FIFO for
// writing and closes it again, as often as a reader waits on it, so a reader that blocked gets an
// end of file, the test goes on and fails on releasedAReader() instead of hanging. GUI thread;
// the watchdog has a thread of its own.
class OddFile
{
public:
    enum class Kind { LinkToZeroDevice, Fifo };

    OddFile(Kind kind, QString path, int patienceSeconds = 30);
    ~OddFile();
    OddFile(const OddFile &) = delete;
    OddFile &operator=(const OddFile &) = delete;

    // False when the file could not be made; failure() says why.
    bool isMade() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    // A reader waited on the FIFO past the patience and had to be let go.
    bool releasedAReader() const { return m_released; }

private:
    void watch(int patienceSeconds);

    QString m_path;
    QTemporaryDir m_deviceFolder;
    QString m_failure;
    std::atomic<bool> m_released = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_watchdog;
};
