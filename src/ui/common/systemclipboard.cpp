/*
 * Reads and writes plain text through the clipboard QGuiApplication owns, fetched anew each call.
 */
#include "ui/common/systemclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
