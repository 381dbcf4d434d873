/*
 * Builds each S3Error together with its finished user-facing text, and decides from a parsed reply
 * which error applies. The factories go through the private constructor, which fixes kind and
 * text, then fill in just the fields their kind uses; the rest keep their defaults. The reply
 * readers sit on top: they parse the body with XmlNode, look at the root's name and hand the
 * extracted strings to a factory. Most return the error, while resultDocument() throws it.
 */
#include "core/s3/s3error.h"

#include "core/error.h"
#include "core/s3/s3namespace.h"
#include "core/s3/xmlnode.h"

#include <algorithm>

S3Error::S3Error(Kind kind, QString text) : CairnboxError(std::move(text)), m_kind(kind) {}

S3Error S3Error::service(QString code, QString message, int httpStatus)
{
    // The text must be composed before the moves below empty code and message. "NoSuchKey" with
    // "Gone" reads "NoSuchKey: Gone"; without a message it is just "NoSuchKey".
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
    // Only the name is compared, so an Error root counts whatever default namespace it declares.
    if (root && root->name() == QLatin1String("Error"))
        return fromErrorDocument(*root, status);
    return badResponse(status);
}

std::optional<S3Error> S3Error::deleteFailures(const XmlNode &result)
{
    // The pointers are borrowed from `result`, which must outlive their use here.
    const QList<const XmlNode *> errors = result.all(u"Error");
    if (errors.isEmpty())
        return std::nullopt;

    const XmlNode &first = *errors.first();
    const QString key = outsideText(first.childText(u"Key"));
    // An empty Message still wins over the Code: the server chose to say nothing more.
    QString message;
    if (first.child(u"Message"))
        message = outsideText(first.childText(u"Message"));
    else if (first.child(u"Code"))
        message = outsideText(first.childText(u"Code"));
    // With key "a.txt" and Code "AccessDenied", one failure ends up as: 1 object could not be
    // deleted: “a.txt”: AccessDenied.
    if (!key.isEmpty())
        message = QStringLiteral("\u201C") + key + QStringLiteral("\u201D: ") + message;
    return partialDelete(int(errors.size()), message);
}

std::shared_ptr<const XmlNode> S3Error::resultDocument(const QByteArray &body,
                                                       std::initializer_list<QStringView> rootNames)
{
    auto root = XmlNode::parse(body);
    // Tested before the expected names, so the server's own code and message reach the caller
    // instead of a parse error.
    if (root && root->name() == QLatin1String("Error"))
        throw fromErrorDocument(*root, 200);
    const auto expected = [&] {
        return std::any_of(rootNames.begin(), rootNames.end(),
                           [&](QStringView name) { return isS3Document(*root, name); });
    };
    // The null test must come first, because expected() dereferences root.
    if (!root || !expected())
        throw unparsableResponse();
    return root;
}

bool S3Error::isS3Document(const XmlNode &root, QStringView rootName)
{
    const QString &declared = root.defaultNamespace();
    return root.name() == rootName &&
           (declared.isEmpty() || declared == QLatin1String(kS3XmlNamespace));
}

S3Error S3Error::fromErrorDocument(const XmlNode &root, int status)
{
    QString code = root.childText(u"Code");
    // Null means there is no Code element; an empty Code element gives an empty string and is
    // kept.
    if (code.isNull())
        code = QStringLiteral("UnknownError");
    return service(outsideText(std::move(code)), outsideText(root.childText(u"Message")), status);
}
