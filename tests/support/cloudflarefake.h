#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QThread;

// A loopback stand-in for the Cloudflare REST API v4 (it has no local equivalent): answers
// GET user/tokens/verify, accounts/<id>/tokens/verify and accounts with the documented envelope
// for the tokens it was given, and records every request as it arrived. Runs on its own thread,
// so the blocking client under test may call it from the test thread. Any thread may call it.
class CloudflareFake
{
public:
    struct Token
    {
        QString value;
        QString id;
        QString status = QStringLiteral("active");
        // Set: an account token, verified only below accounts/<accountID>/. Absent: a user token.
        std::optional<QString> accountID;
    };

    struct Account
    {
        QString id;
        QString name;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray raw;                       // the request exactly as received
    };

    struct State;

    CloudflareFake();
    ~CloudflareFake();
    CloudflareFake(const CloudflareFake &) = delete;
    CloudflareFake &operator=(const CloudflareFake &) = delete;

    // http://127.0.0.1:PORT/client/v4, the value for CAIRNBOX_CLOUDFLARE_API.
    QUrl apiBase() const;

    void addToken(const Token &token);
    // What `accounts` lists for every known token.
    void setAccounts(const QList<Account> &accounts);
    // From now on every request is answered with this status and body, whatever it asked.
    void answerEverythingWith(int status, const QByteArray &body);

    QList<Request> requests() const;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};
