/*
 * Builds the sentences that tell the user which items were left out of a transfer, or that
 * credentials could not be read. Each list message has its own wording for a single item; longer
 * lists go through one helper that quotes a few names and counts the others. The functions keep no
 * state and only return new strings.
 */
#include "ui/model/browsermodeltext.h"

namespace {

// At least two items, quoted: the first three by name, the rest counted.
QString namedList(const QStringList &items)
{
    // Five items give “a”, “b”, “c” and 2 more; three give “a”, “b” and “c”; two give “a” and “b”.
    constexpr qsizetype kNamed = 3;
    QStringList named;
    // The qMin matters for two items: first() must not be asked for more than the list holds.
    for (const QString &item : items.first(qMin(items.size(), kNamed)))
        named.append(QStringLiteral("“") + item + QStringLiteral("”"));
    // arg() is applied to the literal alone, so a "%1" inside an item's name stays as it is.
    if (items.size() > kNamed)
        return named.join(QStringLiteral(", ")) +
               QStringLiteral(" and %1 more").arg(items.size() - kNamed);
    // Needs two names or more: a single one would leave nothing before the " and ".
    return named.first(named.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           named.last();
}

} // namespace

namespace BrowserText {

QString credentialsUnreadable()
{
    return QStringLiteral("Could not read credentials from the system keyring.");
}

QString unsavableName(const QString &name)
{
    return QStringLiteral("“") + name + QStringLiteral("” can't be saved as a file name.");
}

QString duplicateUploadKeys(qsizetype count, const QString &firstKey)
{
    // Only the first key is named in either form; the count stands for the others.
    if (count == 1)
        return QStringLiteral("One item was not uploaded: another item of this upload has the "
                              "same name, “") +
               firstKey + QStringLiteral("”.");
    return QString::number(count) +
           QStringLiteral(" items were not uploaded: other items of this upload have the same "
                          "names, such as “") +
           firstKey + QStringLiteral("”.");
}

QString unreadableUploadItems(const QStringList &items)
{
    // The list must not be empty: zero items would fall through to namedList, which takes the last
    // element.
    if (items.size() == 1) {
        return QStringLiteral("One item was not uploaded because it couldn’t be read or its name "
                              "can’t be used as a name in the bucket: “") +
               items.first() + QStringLiteral("”.");
    }
    return QString::number(items.size()) +
           QStringLiteral(" items were not uploaded because they couldn’t be read or their names "
                          "can’t be used as names in the bucket: ") +
           namedList(items) + QLatin1Char('.');
}

QString unsavableFolderKeys(const QStringList &keys)
{
    // A NUL cannot be shown: it stands as U+FFFD, as a byte that is not UTF-8 does in a name.
    QStringList shown = keys;
    // Changes the copy; the caller's keys keep their NULs.
    for (QString &key : shown)
        key.replace(QChar(0), QChar::ReplacementCharacter);
    if (shown.size() == 1) {
        return QStringLiteral("One item was not downloaded because its name can’t be used as a "
                              "file name: “") +
               shown.first() + QStringLiteral("”.");
    }
    return QString::number(shown.size()) +
           QStringLiteral(" items were not downloaded because their names can’t be used as file "
                          "names: ") +
           namedList(shown) + QLatin1Char('.');
}

} // namespace BrowserText
