#pragma once

// While it lives, this process's file system has no unnamed files, no no-replace rename and no
// hard links, as some FUSE and network mounts do: openat(O_TMPFILE) fails with EOPNOTSUPP,
// renameat2() with flags with EINVAL and linkat() with EPERM, on every thread. Its source file is
// built into one test program only, whose calls of these functions it takes over.
class LinklessFileSystem
{
public:
    LinklessFileSystem();
    ~LinklessFileSystem();
    LinklessFileSystem(const LinklessFileSystem &) = delete;
    LinklessFileSystem &operator=(const LinklessFileSystem &) = delete;

    // How many calls were refused so far.
    static int refusals();
};
