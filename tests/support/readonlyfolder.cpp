/*
 * Once m_checks has dropped the capabilities, the constructor makes the folder and takes its write
 * bits away; makeWritable() gives the owner's back, and the destructor relies on it too.
 */
#include "support/readonlyfolder.h"

#include <QDir>
#include <QFile>

ReadOnlyFolder::ReadOnlyFolder(QString path) : m_path(std::move(path))
{
    if (!m_checks.isActive()) {
        m_failure = m_checks.failure();
        return;
    }
    constexpr auto kReadOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QDir().mkpath(m_path) || !QFile::setPermissions(m_path, kReadOnly)) {
        m_failure = QStringLiteral("the folder %1 cannot be made read-only").arg(m_path);
        return;
    }
    // Set after both steps worked, so after a failure makeWritable() leaves the folder's
    // permissions alone.
    m_readOnly = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    makeWritable();
}

void ReadOnlyFolder::makeWritable()
{
    if (!m_readOnly)
        return;
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::ExeOther);
    m_readOnly = false;
}
