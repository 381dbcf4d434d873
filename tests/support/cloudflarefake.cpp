/*
 * Answers a few Cloudflare API requests over plain HTTP on a local port, from the tokens and
 * accounts a test has set. The server lives in a thread of its own, where each request is
 * collected, parsed, recorded and answered, while the test calls the setters and requests() from
 * its own thread. The two sides share only the State, and its mutex is held for each access.
 * Requests are recorded before they are judged, so refused ones appear in requests() as well.
 */
#include "support/cloudflarefake.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

// Owned jointly by the fake and the server's connection handlers, so it lasts as long as either
// needs it.
struct CloudflareFake::State
{
    mutable QMutex mutex;
    QList<Token> tokens;
    QList<Account> accounts;
    // When set, replaces every answer, even for unknown paths and tokens.
    std::optional<std::pair<int, QByteArray>> override;
    QList<Request> requests;
};

namespace {

const QByteArray kBasePath = "/client/v4/";

QByteArray envelope(bool success, const QJsonValue &result, const QJsonArray &errors)
{
    const QJsonObject object{{QStringLiteral("success"), success},
                             {QStringLiteral("errors"), errors},
                             {QStringLiteral("messages"), QJsonArray()},
                             {QStringLiteral("result"), result}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Carries two numbers: the HTTP status and the API's own error code. failure(404, 7003, ...) is
// sent with status 404 and has 7003 inside the body's "errors".
std::pair<int, QByteArray> failure(int status, int code, const QString &message)
{
    const QJsonArray errors{
        QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}};
    return {status, envelope(false, QJsonValue::Null, errors)};
}

std::pair<int, QByteArray> verification(const CloudflareFake::Token &token)
{
    const QJsonObject result{{QStringLiteral("id"), token.id},
                             {QStringLiteral("status"), token.status}};
    return {200, envelope(true, result, {})};
}

// The caller must hold the state's mutex. The order of the checks decides the error: an unknown
// base path gives 404 even without a token, and a missing or unknown token gives 400 before the
// rest of the path is looked at.
std::pair<int, QByteArray> answer(const CloudflareFake::State &state,
                                  const CloudflareFake::Request &request)
{
    if (state.override)
        return *state.override;
    const QByteArray authorization = request.headers.value("authorization");
    std::optional<CloudflareFake::Token> token;
    // Runs to the end without a break, so of two tokens with the same value the one added last
    // counts.
    for (const CloudflareFake::Token &known : state.tokens) {
        if (authorization == "Bearer " + known.value.toUtf8())
            token = known;
    }
    if (request.method != "GET" || !request.target.startsWith(kBasePath))
        return failure(404, 7003, QStringLiteral("No route for that URI"));
    const QByteArray path = request.target.mid(kBasePath.size());
    if (!token)
        return failure(400, 6003, QStringLiteral("Invalid request headers"));

    if (path == "user/tokens/verify") {
        // A token that belongs to an account is refused here and verifies only under that
        // account's path below.
        if (token->accountID)
            return failure(401, 1000, QStringLiteral("Invalid API Token"));
        return verification(*token);
    }
    if (path.startsWith("accounts/") && path.endsWith("/tokens/verify")) {
        // 9 is the length of "accounts/" and 14 that of "/tokens/verify". For
        // "accounts/abc/tokens/verify", 26 characters, this takes 26 - 9 - 14 = 3 from position 9:
        // "abc".
        const QByteArray accountID = path.mid(9, path.size() - 9 - 14);
        if (!token->accountID || token->accountID->toUtf8() != accountID)
            return failure(401, 1000, QStringLiteral("Invalid API Token"));
        return verification(*token);
    }
    if (path == "accounts") {
        QJsonArray accounts;
        for (const CloudflareFake::Account &account : state.accounts) {
            accounts.append(QJsonObject{{QStringLiteral("id"), account.id},
                                        {QStringLiteral("name"), account.name},
                                        {QStringLiteral("type"), QStringLiteral("standard")}});
        }
        return {200, envelope(true, accounts, {})};
    }
    return failure(404, 7003, QStringLiteral("No route for that URI"));
}

// Gives nothing until the blank line that ends the headers has arrived, so the caller can try
// again with more data. A body is not waited for.
std::optional<CloudflareFake::Request> parse(const QByteArray &buffer)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    CloudflareFake::Request request;
    request.raw = buffer.left(end + 4);
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // value() yields an empty array for a missing part, so a malformed request line leaves the
    // method empty and answer() replies 404.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    return request;
}

} // namespace

CloudflareFake::CloudflareFake()
    : m_state(std::make_shared<State>()), m_thread(std::make_unique<QThread>())
{
    auto *server = new QTcpServer;
    // Port 0 lets the system pick a free one. Listening before the thread starts means the port is
    // known when the constructor returns.
    if (!server->listen(QHostAddress::LocalHost, 0))
        qFatal("CloudflareFake: cannot listen on 127.0.0.1");
    m_port = server->serverPort();
    server->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, server, &QObject::deleteLater);
    // With the server as context the handler runs in the server's thread. It captures the shared
    // state, not `this`.
    QObject::connect(server, &QTcpServer::newConnection, server, [server, state = m_state] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A request may arrive in pieces, so each connection gathers them in its own buffer.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, state] {
                *buffer += socket->readAll();
                const std::optional<Request> request = parse(*buffer);
                if (!request)
                    return;
                std::pair<int, QByteArray> reply;
                {
                    QMutexLocker lock(&state->mutex);
                    state->requests.append(*request);
                    reply = answer(*state, *request);
                }
                socket->write("HTTP/1.1 " + QByteArray::number(reply.first) +
                              " Status\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(reply.second.size()) +
                              "\r\nConnection: close\r\n\r\n" + reply.second);
                // Closes only after the pending reply has been written.
                socket->disconnectFromHost();
            });
        }
    });
    m_thread->start();
}

CloudflareFake::~CloudflareFake()
{
    // The thread must have finished before its QThread is destroyed, hence the wait after quit().
    m_thread->quit();
    m_thread->wait();
}

QUrl CloudflareFake::apiBase() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/client/v4").arg(m_port));
}

void CloudflareFake::addToken(const Token &token)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->tokens.append(token);
}

void CloudflareFake::setAccounts(const QList<Account> &accounts)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->accounts = accounts;
}

// Stays in force for the rest of the fake's life; a second call replaces the answer.
void CloudflareFake::answerEverythingWith(int status, const QByteArray &body)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->override = std::make_pair(status, body);
}

QList<CloudflareFake::Request> CloudflareFake::requests() const
{
    // The list is copied under the lock, so requests that arrive later do not change the caller's
    // copy.
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}
