#pragma once

#include <QString>

// The local file an upload reads. `top` is a path as the user chose or dropped it: a link there
// is followed, the user chose it. For a file found by walking the folder `top`, `below` is its
// path inside that folder; every piece of it is opened without following a link, so a file
// swapped for a link after the walk is refused instead of sending the link's target.
struct UploadSource
{
    UploadSource(QString top, QString below = {}) : top(std::move(top)), below(std::move(below)) {}
    QString top;
    QString below;
};
