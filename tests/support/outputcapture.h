#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends everything the process writes to its standard output and error streams (Qt's messages
// reach the test log on stdout; glib and curl write to stderr) into a file while it lives, so a
// test can prove what was never logged. Test thread only; not nestable.
class OutputCapture
{
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Restores the streams (once) and returns all that was written meanwhile.
    QByteArray finish();

private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
    int m_savedStderr = -1;
};
