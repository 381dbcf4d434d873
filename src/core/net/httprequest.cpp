/*
 * Finds a header by exact name, searching backwards so the last duplicate wins.
 */
#include "core/net/httprequest.h"

QByteArray HttpResponse::header(const QByteArray &lowerCaseName) const
{
    for (auto it = headers.crbegin(); it != headers.crend(); ++it) {
        if (it->first == lowerCaseName)
            return it->second;
    }
    return {};
}
