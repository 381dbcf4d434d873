/*
 * Defines openat, renameat2 and linkat for the whole program and passes each call on to the C
 * library unless refuse() turns it down. The constructor and destructor of LinklessFileSystem only
 * switch the shared flag that refuse() reads.
 */
#include "linklessfilesystem.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A flag, not a depth: with two objects alive, the end of either one stops the refusals.
std::atomic<bool> g_refusing = false;
std::atomic<int> g_refusals = 0;

// RTLD_NEXT skips this program's definition; a default lookup could find the wrapper again and
// recurse without end.
template <typename Function> Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool refuse(int error)
{
    if (!g_refusing)
        return false;
    ++g_refusals;
    errno = error;
    return true;
}

} // namespace

LinklessFileSystem::LinklessFileSystem()
{
    g_refusing = true;
}

LinklessFileSystem::~LinklessFileSystem()
{
    g_refusing = false;
}

int LinklessFileSystem::refusals()
{
    return g_refusals;
}

// The program's own definitions come before the C library's, so every call in it lands here.
extern "C" {

int openat(int folder, const char *path, int flags, ...)
{
    mode_t mode = 0;
    // A mode argument exists only with these flags. O_TMPFILE includes the O_DIRECTORY bit, so the
    // whole mask must be compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && refuse(EOPNOTSUPP))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, ...)>("openat");
    return next(folder, path, flags, mode);
}

int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned flags)
{
    // With flags of 0 this is a plain rename, which still works.
    if (flags != 0 && refuse(EINVAL))
        return -1;
    static const auto next =
        real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2");
    return next(fromFolder, from, toFolder, to, flags);
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags)
{
    if (refuse(EPERM))
        return -1;
    static const auto next = real<int (*)(int, const char *, int, const char *, int)>("linkat");
    return next(fromFolder, from, toFolder, to, flags);
}

} // extern "C"
