/*
 * Clears two capability bits from the calling thread's effective set through the capget and capset
 * system calls, and writes the saved set back at the end. Construct and destroy the object on the
 * same thread, since these sets are kept per thread.
 */
#include "support/fileaccesschecks.h"

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned kOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH); // both below 32

bool readCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2])
{
    // pid 0: this thread alone.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

FileAccessChecks::FileAccessChecks()
{
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data)) {
        m_failure = QStringLiteral("capget: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // Nothing to drop: m_dropped stays false, so the destructor leaves the set alone.
    if ((data[0].effective & kOverrides) == 0) {
        m_active = true;
        return;
    }
    // The permitted set keeps both bits, which is what allows the destructor to raise them again.
    data[0].effective &= ~kOverrides;
    if (!writeCapabilities(data)) {
        m_failure = QStringLiteral("capset: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_active = true;
    m_dropped = true;
}

FileAccessChecks::~FileAccessChecks()
{
    if (!m_dropped)
        return;
    // Read afresh so that the permitted and inheritable sets are written back unchanged.
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    data[0].effective = m_effective[0];
    data[1].effective = m_effective[1];
    writeCapabilities(data);
}
