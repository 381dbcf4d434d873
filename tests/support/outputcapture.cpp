/*
 * Points the stdout and stderr descriptors at one temporary file and keeps duplicates of the old
 * ones, which finish() puts back before it reads the file.
 */
#include "support/outputcapture.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

OutputCapture::OutputCapture()
{
    if (!m_file.open())
        qFatal("OutputCapture: cannot make a temporary file");
    // Without this, text buffered before the capture would end up in the file.
    fflush(stdout);
    fflush(stderr);
    m_savedStdout = ::dup(STDOUT_FILENO);
    m_savedStderr = ::dup(STDERR_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
    ::dup2(m_file.handle(), STDERR_FILENO);
}

OutputCapture::~OutputCapture()
{
    finish();
}

QByteArray OutputCapture::finish()
{
    if (m_savedStdout >= 0) {
        fflush(stdout);
        fflush(stderr);
        ::dup2(m_savedStdout, STDOUT_FILENO);
        ::dup2(m_savedStderr, STDERR_FILENO);
        ::close(m_savedStdout);
        ::close(m_savedStderr);
        // Marks the streams as restored, so a second finish() only reads the file again.
        m_savedStdout = m_savedStderr = -1;
    }
    // Read through a fresh handle: the redirected streams moved the shared file offset.
    QFile written(m_file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}
