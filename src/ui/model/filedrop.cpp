/*
 * Judges a drop as a whole: one unsuitable URL makes localPaths() return nothing, even for the
 * good ones beside it.
 */
#include "ui/model/filedrop.h"

#include <algorithm>

namespace FileDrop {

bool accepts(const QList<QUrl> &urls)
{
    // std::all_of is true for an empty list, hence the separate check.
    return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl &url) {
        return url.isLocalFile() && url.host().isEmpty() && !url.toLocalFile().isEmpty();
    });
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    if (!accepts(urls))
        return paths;
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

} // namespace FileDrop
