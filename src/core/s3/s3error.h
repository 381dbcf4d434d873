#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <QStringView>

#include <initializer_list>
#include <memory>
#include <optional>

class XmlNode;

// The one error type of the R2 client: every failure the client detects itself (network, file
// and cancellation errors pass through as their own types). text() is the user-facing message.
// A plain value; the readers below run on whichever thread reads the reply.
class S3Error : public CairnboxError
{
public:
    enum class Kind { Service, BadResponse, PartialDelete, InvalidURL, UnparsableResponse };

    // The server answered with an S3 error document.
    static S3Error service(QString code, QString message, int httpStatus);
    // The server answered with a failing status and no readable error document.
    static S3Error badResponse(int httpStatus);
    // A batch delete left `failed` keys in place; firstMessage describes the first (may be empty).
    static S3Error partialDelete(int failed, QString firstMessage);
    static S3Error invalidURL();
    // A reply was not HTTP, or a body that had to be read was not XML or lacked an element.
    static S3Error unparsableResponse();

    Kind kind() const { return m_kind; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    int httpStatus() const { return m_httpStatus; }
    int failed() const { return m_failed; }
    const QString &firstMessage() const { return m_firstMessage; }

    // The error of a reply outside 200..299: service() from an Error document, else badResponse().
    static S3Error from(const QByteArray &data, int status);
    // The keys a batch-delete result (the root of its reply) lists as failed, or nothing when
    // none failed.
    static std::optional<S3Error> deleteFailures(const XmlNode &result);
    // The root of a successful reply that must carry a result document named one of
    // `rootNames`, without a namespace or in the S3 one: a copy, part copy, completion or batch
    // delete succeeded only when its result says so. An Error document throws service() with
    // status 200 (the server may fail the request after it has answered 200); an empty,
    // cut-off or other body throws unparsableResponse().
    static std::shared_ptr<const XmlNode>
    resultDocument(const QByteArray &body, std::initializer_list<QStringView> rootNames);
    // Whether `root` is the document `rootName`: that name, and no namespace or the S3 one.
    static bool isS3Document(const XmlNode &root, QStringView rootName);

private:
    S3Error(Kind kind, QString text);
    static S3Error fromErrorDocument(const XmlNode &root, int status);

    Kind m_kind;
    QString m_code;
    QString m_message;
    int m_httpStatus = 0;
    int m_failed = 0;
    QString m_firstMessage;
};
