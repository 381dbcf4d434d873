#pragma once

#include <QString>

// While it lives, the file permissions of this thread are checked as any user's are, also when
// the tests run as root: it drops the capabilities that pass over them (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) from the thread's effective set and raises them again at its end. Other
// threads keep theirs. Where the thread has no such capability it changes nothing.
class FileAccessChecks
{
public:
    FileAccessChecks();
    ~FileAccessChecks();
    FileAccessChecks(const FileAccessChecks &) = delete;
    FileAccessChecks &operator=(const FileAccessChecks &) = delete;

    // False when the capabilities could not be dropped; failure() says why.
    bool isActive() const { return m_active; }
    const QString &failure() const { return m_failure; }

private:
    bool m_active = false;
    bool m_dropped = false;
    QString m_failure;
    unsigned m_effective[2] = {};
};
