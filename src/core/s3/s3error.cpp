/*
 * Builds the client's errors, either from known facts or from the XML of a reply. The readers
 * parse a body and hand what they find to the factories, which set the kind, the fields and the
 * text shown to the user. A whole-request failure is known by a root element named Error, a batch
 * delete's failures by Error elements under the root.
 */
#include "core/s3/s3error.h"

#include "core/s3/xmlnode.h"

S3Error::S3Error(Kind kind, QString text) : CairnboxError(std::move(text)), m_kind(kind) {}

S3Error S3Error::service(QString code, QString message, int httpStatus)
{
    // The text is composed first because the moves below empty both strings.
    S3Error error(Kind::Service, message.isEmpty() ? code : code + QLatin1String(": ") + message);
    error.m_code = std::move(code);
    error.m_message = std::move(message);
    error.m_httpStatus = httpStatus;
    return error;
}

S3Error S3Error::badResponse(int httpStatus)
{
    S3Error error(Kind::BadResponse, QLatin1String("Server returned HTTP ") +
                                         QString::number(httpStatus) + QLatin1Char('.'));
    error.m_httpStatus = httpStatus;
    return error;
}

S3Error S3Error::partialDelete(int failed, QString firstMessage)
{
    // The count picks singular or plural: 1 gives "1 object", 3 gives "3 objects".
    QString text = failed == 1 ? QStringLiteral("1 object")
                               : QString::number(failed) + QLatin1String(" objects");
    text += firstMessage.isEmpty() ? QStringLiteral(" could not be deleted.")
                                   : QLatin1String(" could not be deleted: ") + firstMessage;
    S3Error error(Kind::PartialDelete, std::move(text));
    error.m_failed = failed;
    error.m_firstMessage = std::move(firstMessage);
    return error;
}

S3Error S3Error::invalidURL()
{
    return S3Error(Kind::InvalidURL, QStringLiteral("Could not build a valid request URL."));
}

S3Error S3Error::unparsableResponse()
{
    return S3Error(Kind::UnparsableResponse,
                   QStringLiteral("Could not parse the server response."));
}

S3Error S3Error::from(const QByteArray &data, int status)
{
    const auto root = XmlNode::parse(data);
    // A body that is not XML, or has another root, falls through to an error that carries only the
    // status.
    if (root && root->name() == QLatin1String("Error"))
        return fromErrorDocument(*root, status);
    return badResponse(status);
}

std::optional<S3Error> S3Error::deleteFailures(const QByteArray &body)
{
    const auto root = XmlNode::parse(body);
    if (!root)
        return std::nullopt;
    const QList<const XmlNode *> errors = root->all(u"Error");
    if (errors.isEmpty())
        return std::nullopt;

    const XmlNode &first = *errors.first();
    const QString key = first.childText(u"Key");
    // An empty Message still wins over the Code: the server chose to say nothing more.
    QString message;
    if (first.child(u"Message"))
        message = first.childText(u"Message");
    else if (first.child(u"Code"))
        message = first.childText(u"Code");
    // The key goes in front in curly quotes, as in “a.txt”: Access Denied. The count passed on
    // covers all failed keys, though only the first is described.
    if (!key.isEmpty())
        message = QStringLiteral("\u201C") + key + QStringLiteral("\u201D: ") + message;
    return partialDelete(int(errors.size()), message);
}

void S3Error::checkEmbeddedError(const QByteArray &body)
{
    // An empty body is accepted as success, and so is one that does not parse or has another root.
    if (body.isEmpty())
        return;
    const auto root = XmlNode::parse(body);
    // The status stays 200, which the retry policy does not count as transient, so only the error
    // code can make such a failure transient.
    if (root && root->name() == QLatin1String("Error"))
        throw fromErrorDocument(*root, 200);
}

S3Error S3Error::fromErrorDocument(const XmlNode &root, int status)
{
    QString code = root.childText(u"Code");
    // Only a null code is replaced; one that is empty but not null is kept as it is.
    if (code.isNull())
        code = QStringLiteral("UnknownError");
    return service(std::move(code), root.childText(u"Message"), status);
}
