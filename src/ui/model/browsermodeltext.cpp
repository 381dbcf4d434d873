/*
 * Builds the finished sentences that the upload and download commands show when items are left
 * out. Each function works from its arguments alone and keeps no state. The callers decide whether
 * there is anything to report, so the counts and lists passed in must not be empty.
 */
#include "ui/model/browsermodeltext.h"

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
    // A single item gets its own wording; a count of 3 gives "3 items were not uploaded" with the
    // first key as the example.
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
    constexpr qsizetype kNamed = 3;
    if (items.size() == 1) {
        return QStringLiteral("One item was not uploaded because it couldn’t be read or its name "
                              "can’t be used as a name in the bucket: “") +
               items.first() + QStringLiteral("”.");
    }
    QStringList named;
    for (const QString &item : items.first(qMin(items.size(), kNamed)))
        named.append(QStringLiteral("“") + item + QStringLiteral("”"));
    // Two items read “a” and “b”, three read “a”, “b” and “c”, and five read “a”, “b”, “c” and 2
    // more. The number is filled in before the names are joined on, so a "%1" in a name stays as
    // it is.
    const QString list = items.size() > kNamed
                             ? named.join(QStringLiteral(", ")) +
                                   QStringLiteral(" and %1 more").arg(items.size() - kNamed)
                             : named.first(named.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + named.last();
    return QString::number(items.size()) +
           QStringLiteral(" items were not uploaded because they couldn’t be read or their names "
                          "can’t be used as names in the bucket: ") +
           list + QLatin1Char('.');
}

} // namespace BrowserText
