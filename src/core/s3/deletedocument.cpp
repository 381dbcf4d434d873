/*
 * Builds the XML body that names the keys to delete, and the digest of that body. build() escapes
 * keys but does not test them, so canCarry() has to be asked beforehand. contentMD5() must be
 * given the very bytes that are sent.
 */
#include "core/s3/deletedocument.h"

#include "core/s3/s3namespace.h"

#include <QCryptographicHash>

namespace {

QString escapedKey(const QString &key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar c : key) {
        // Works on UTF-16 units: both halves of a surrogate pair fall through to the last branch
        // unchanged, and toUtf8() in build() joins them.
        const char16_t u = c.unicode();
        if (u == u'&')
            escaped += QLatin1String("&amp;");
        else if (u == u'<')
            escaped += QLatin1String("&lt;");
        else if (u == u'>')
            escaped += QLatin1String("&gt;");
        else if (u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x7F && u <= 0x9F))
            escaped += QStringLiteral("&#%1;").arg(int(u));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

namespace DeleteDocument {

QByteArray build(const QStringList &keys)
{
    QByteArray document =
        "<Delete xmlns=\"" + QByteArray(kS3XmlNamespace) + "\"><Quiet>true</Quiet>";
    for (const QString &key : keys)
        document += "<Object><Key>" + escapedKey(key).toUtf8() + "</Key></Object>";
    document += "</Delete>";
    return document;
}

bool canCarry(const QString &key)
{
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t u = key[i].unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(u) && i + 1 < key.size() && key[i + 1].isLowSurrogate()) {
            // Steps over the low half, which the check below would otherwise take for a lone
            // surrogate: with a pair at 0 and 1, the loop continues at 2.
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return false;
    }
    return true;
}

QString contentMD5(const QByteArray &document)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(document, QCryptographicHash::Md5).toBase64());
}

} // namespace DeleteDocument
