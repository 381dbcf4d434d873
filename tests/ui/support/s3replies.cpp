/*
 * Assembles S3 reply bodies as XML text, without a writer or a check of the result. Each function
 * starts from the shared XML declaration, appends one element per list entry in the order given,
 * and closes the root. Text from the caller goes through escaped() first, so keys with markup
 * characters keep the document well formed. The functions share no state other than constants and
 * can be called in any order.
 */
#include "ui/support/s3replies.h"

namespace {

// Turns "a&b" into "a&amp;b"; the bytes are UTF-8 because the XML declaration promises that
// encoding.
QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Starts with a space so that it can follow a root element's name directly.
constexpr char kNamespace[] = " xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"";

} // namespace

namespace S3Replies {

QByteArray bucketList(const QStringList &buckets)
{
    // The QByteArray comes first because two plain character arrays cannot be joined with +. An
    // empty list still gives a valid reply with an empty Buckets element.
    QByteArray xml = QByteArray(kHead) + "<ListAllMyBucketsResult" + kNamespace +
                     "><Owner><ID>owner</ID></Owner><Buckets>";
    for (const QString &bucket : buckets) {
        xml += "<Bucket><Name>" + escaped(bucket) +
               "</Name><CreationDate>2024-05-01T10:00:00.000Z</CreationDate></Bucket>";
    }
    return xml + "</Buckets></ListAllMyBucketsResult>";
}

// Every key gets the same date, ETag and size of 3, for tests that care about names alone.
// `truncated` and `nextToken` are written independently, so a caller scripting a further page must
// pass both.
QByteArray listingPage(const QStringList &keys, const QStringList &folders, bool truncated,
                       const QString &nextToken)
{
    QByteArray xml = QByteArray(kHead) + "<ListBucketResult" + kNamespace +
                     "><Name>bucket</Name><Prefix></Prefix><Delimiter>/</Delimiter>"
                     "<MaxKeys>1000</MaxKeys><IsTruncated>" +
                     (truncated ? "true" : "false") + "</IsTruncated>";
    for (const QString &key : keys) {
        xml += "<Contents><Key>" + escaped(key) +
               "</Key><LastModified>2024-05-01T10:00:00.000Z</LastModified>"
               "<ETag>&quot;e&quot;</ETag><Size>3</Size></Contents>";
    }
    for (const QString &folder : folders)
        xml += "<CommonPrefixes><Prefix>" + escaped(folder) + "</Prefix></CommonPrefixes>";
    // Left out when empty, so a last page carries no token element at all.
    if (!nextToken.isEmpty())
        xml += "<NextContinuationToken>" + escaped(nextToken) + "</NextContinuationToken>";
    return xml + "</ListBucketResult>";
}

QByteArray objectPage(const QList<S3Object> &objects, const QStringList &folders, bool truncated,
                      const QString &nextToken)
{
    QByteArray xml = QByteArray(kHead) + "<ListBucketResult" + kNamespace +
                     "><Name>bucket</Name><MaxKeys>1000</MaxKeys><IsTruncated>" +
                     (truncated ? "true" : "false") + "</IsTruncated>";
    for (const S3Object &object : objects) {
        xml += "<Contents><Key>" + escaped(object.key) + "</Key>";
        // Converted to UTC so that the text ends in Z: 12:00 at UTC+2 is sent as 10:00:00.000Z.
        if (object.lastModified)
            xml += "<LastModified>" +
                   object.lastModified->toUTC().toString(Qt::ISODateWithMs).toUtf8() +
                   "</LastModified>";
        // The quotes around the ETag are added here, so object.etag is given without them.
        xml += "<ETag>&quot;" + escaped(object.etag) + "&quot;</ETag><Size>" +
               QByteArray::number(object.size) + "</Size></Contents>";
    }
    for (const QString &folder : folders)
        xml += "<CommonPrefixes><Prefix>" + escaped(folder) + "</Prefix></CommonPrefixes>";
    if (!nextToken.isEmpty())
        xml += "<NextContinuationToken>" + escaped(nextToken) + "</NextContinuationToken>";
    return xml + "</ListBucketResult>";
}

QByteArray deleteResult(const QStringList &refusedKeys)
{
    // Names refusals only; keys that were deleted are not mentioned, and an empty list yields a
    // bare DeleteResult, meaning nothing was refused.
    QByteArray xml = QByteArray(kHead) + "<DeleteResult" + kNamespace + ">";
    for (const QString &key : refusedKeys)
        xml += "<Error><Key>" + escaped(key) +
               "</Key><Code>AccessDenied</Code><Message>Access Denied</Message></Error>";
    return xml + "</DeleteResult>";
}

QByteArray error(const QString &code, const QString &message)
{
    // Unlike the other replies, the Error root carries no namespace.
    return QByteArray(kHead) + "<Error><Code>" + escaped(code) + "</Code><Message>" +
           escaped(message) + "</Message></Error>";
}

} // namespace S3Replies
