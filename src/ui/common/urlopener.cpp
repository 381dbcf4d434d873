#include "ui/common/urlopener.h"

#include <QDesktopServices>
#include <QUrl>

QString UrlOpener::failureMessage(const QUrl &url)
{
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
