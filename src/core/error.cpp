/*
 * Turns caught failures, outside text and errno values into strings for the user; the
 * exception_ptr overload rethrows to recover the type, then hands over to the other.
 */
#include "core/error.h"

#include <cstring>

QString errorText(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const CairnboxError *>(&error))
        return known->text();
    return QString::fromUtf8(error.what());
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("The operation could not be completed.");
    }
}

QString outsideText(QString text)
{
    if (text.size() <= kMaxOutsideTextChars)
        return text;
    // One place is kept for the ellipsis: 2001 characters become 1999 plus it, 2000 in all.
    qsizetype kept = kMaxOutsideTextChars - 1;
    // Never half of a surrogate pair.
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    text.truncate(kept);
    return text + QChar(0x2026);
}

QString systemErrorText(int error)
{
    char buffer[256];
    // The returned pointer is read, not buffer, because this strerror_r may return a static string
    // and leave buffer unused.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}
