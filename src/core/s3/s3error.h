#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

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
    // The keys a batch-delete reply lists as failed, or nothing when none failed or the body is
    // unreadable.
    static std::optional<S3Error> deleteFailures(const QByteArray &body);
    // Throws service() with status 200 when a successful reply's body is an Error document.
    static void checkEmbeddedError(const QByteArray &body);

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
