/*
 * Runs three checks in turn, and one hit is enough: the type found from the content alone, every
 * type the name matches, and a leading "#!". Content and name are judged apart so that neither can
 * overrule the other: a program named photo.png is caught by the first check, an empty setup.sh by
 * the second.
 */
#include "ui/browser/runnablefile.h"

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace {

bool isRunnableType(const QMimeType &type)
{
    // Scripts of every language derive from the executable type in the shared MIME database.
    static const QStringList kRunnable{
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-appimage"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-java-jnlp-file"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-flatpak"),
        QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("text/x-script"),
    };
    if (!type.isValid())
        return false;
    // inherits() also holds for the type itself and for indirect descendants, so one entry covers
    // its whole family.
    for (const QString &runnable : kRunnable) {
        if (type.inherits(runnable))
            return true;
    }
    return false;
}

bool startsWithInterpreterLine(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened, or has fewer than two bytes, counts as having no interpreter
    // line.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

} // namespace

bool isRunnableFile(const QString &path)
{
    const QMimeDatabase database;
    if (isRunnableType(database.mimeTypeForFile(path, QMimeDatabase::MatchContent)))
        return true;
    // A name can match several patterns equally well, so each candidate is tested, not just a
    // preferred one.
    const QList<QMimeType> byName = database.mimeTypesForFileName(path);
    for (const QMimeType &type : byName) {
        if (isRunnableType(type))
            return true;
    }
    return startsWithInterpreterLine(path);
}
