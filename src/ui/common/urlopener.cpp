#include "ui/common/urlopener.h"

#include "ui/common/visiblecontrols.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString UrlOpener::failureMessage(const QUrl &url)
{
    // A file goes to the application its type is set up for, not to a browser; its address would
    // name only the private copy.
    if (url.isLocalFile()) {
        return QStringLiteral("No application is set up to open \u201C") +
               visibleControls(QFileInfo(url.toLocalFile()).fileName()) +
               QStringLiteral("\u201D. Choose a default application for this type of file in "
                              "your desktop\u2019s settings.");
    }
    return QStringLiteral("Could not open \u201C") + url.toDisplayString() +
           QStringLiteral("\u201D in a web browser. Check that a default web browser is set up.");
}

void UrlOpener::reportFailure(const QUrl &url) const
{
    if (m_failed)
        m_failed(url);
}

void DesktopUrlOpener::open(const QUrl &url)
{
    // False when no browser could be started, as on a desktop without xdg-open.
    if (!QDesktopServices::openUrl(url))
        reportFailure(url);
}
