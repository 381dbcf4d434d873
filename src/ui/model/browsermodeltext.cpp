#include "ui/model/browsermodeltext.h"

#include "core/error.h"

namespace BrowserText {

QString errorText(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const CairnboxError *>(&error))
        return known->text();
    return QString::fromUtf8(error.what());
}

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
    if (count == 1)
        return QStringLiteral("One item was not uploaded: another item of this upload has the "
                              "same name, “") +
               firstKey + QStringLiteral("”.");
    return QString::number(count) +
           QStringLiteral(" items were not uploaded: other items of this upload have the same "
                          "names, such as “") +
           firstKey + QStringLiteral("”.");
}

} // namespace BrowserText
