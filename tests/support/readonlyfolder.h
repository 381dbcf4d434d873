#pragma once

#include "support/fileaccesschecks.h"

#include <QString>

// While it lives, nothing can be created, replaced or removed in the folder (made if missing):
// its write permission is taken away and this thread's file permissions are checked as any
// user's, also as root (FileAccessChecks). The folder gets its permissions back at the end, or
// earlier through makeWritable().
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only; failure() says why (for QSKIP).
    bool isActive() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    void makeWritable();

private:
    QString m_path;
    QString m_failure;
    FileAccessChecks m_checks;
    bool m_readOnly = false;
};
