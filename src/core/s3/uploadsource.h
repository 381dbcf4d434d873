#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

// The local file an upload reads. `top` is a path as the user chose or dropped it: a link there
// is followed, the user chose it. For a file found by walking the folder `top`, `below` is its
// path inside that folder; every piece of it is opened without following a link, so a file
// swapped for a link after the walk is refused instead of sending the link's target.
struct UploadSource
{
    // What the walk found at `top`: an upload refuses a top that is no longer that item (a file
    // or folder swapped for a link, or for another one), so what it sends is what was chosen.
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        std::optional<qint64> size; // a file's; none for a folder
    };

    UploadSource(QString top, QString below = {}, std::optional<Identity> walked = {})
        : top(std::move(top)), below(std::move(below)), walked(std::move(walked))
    {}
    QString top;
    QString below;
    std::optional<Identity> walked;
};
