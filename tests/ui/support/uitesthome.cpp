/*
 * Redirects the XDG data and config folders into a temporary directory through process-wide
 * environment variables; clearing deletes the Cairnbox data folder and empties its settings.
 */
#include "ui/support/uitesthome.h"

#include <QDir>
#include <QFile>
#include <QSettings>

UiTestHome::UiTestHome()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
}

QString UiTestHome::dataFolder() const
{
    return m_dir.filePath(QStringLiteral("data/Cairnbox"));
}

void UiTestHome::clear() const
{
    QDir(dataFolder()).removeRecursively();
    QSettings(QStringLiteral("Cairnbox"), QStringLiteral("Cairnbox")).clear();
}
