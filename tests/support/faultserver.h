#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

// A loopback HTTP/1.1 server that answers each request exactly as the test scripted: a status and
// body, a dropped connection, a body cut short, or no answer at all. It runs on its own thread with
// its own event loop, so code under test may make blocking calls while the test thread waits.
// Every public member may be called from any thread.
class FaultServer
{
public:
    struct Reply
    {
        enum class Action {
            Respond,
            DropBeforeReply,
            DropMidBody,
            Stall,
            RefuseBeforeBody,
            Forward
        };
        Action action = Action::Respond;
        int statusCode = 200; // not `status`: that name is the factory below
        QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is added unless given
        // Respond: no Content-Length at all; the connection's close ends the body.
        bool endsAtClose = false;
        QByteArray body;
        // DropMidBody: headers with the full Content-Length, this many body bytes, then close.
        qint64 bodyBytesBeforeDrop = 0;
        int delayMs = 0; // wait before answering

        static Reply ok(QByteArray body, QByteArray contentType = "application/xml");
        static Reply status(int status, QByteArray body = {},
                            QByteArray contentType = "application/xml");
        // Closes the connection after reading the request.
        static Reply drop();
        // Answers as soon as the request's head is in, without reading its body, then closes.
        static Reply refuseBeforeBody(int status, QByteArray body);
        static Reply dropMidBody(int status, QByteArray body, qint64 bytesBeforeDrop);
        // A 200 whose body has no length: it ends where the server closes the connection.
        static Reply endingAtClose(QByteArray body);
        // Reads the request and never answers; the socket stays open until the server stops.
        static Reply stall();
        // Sends the request on to the upstream server and its reply back (see setUpstream).
        static Reply forward();
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    // What the test thread and the server thread share; defined in the .cpp.
    struct State;

    // Listens on 127.0.0.1, on a free port.
    FaultServer();
    // Stops the thread and closes every socket.
    ~FaultServer();

    FaultServer(const FaultServer &) = delete;
    FaultServer &operator=(const FaultServer &) = delete;

    // http://127.0.0.1:PORT
    QUrl url() const;
    // Replies are used in the order given, one for each request, across all connections.
    void enqueue(Reply reply);
    // Used when the queue is empty; until set, a 500 with an empty body.
    void setFallback(Reply reply);
    // Answers a request before the queue does, when it returns a reply; runs on the server
    // thread and must not call the server.
    using Rule = std::function<std::optional<Reply>(const Request &)>;
    void setRule(Rule rule);
    // Where Reply::forward() sends requests (the moto server, say): method, target, headers and
    // body as received, Host and the framing headers aside.
    void setUpstream(QUrl upstream);
    // Every request received so far, in order of arrival.
    QList<Request> requests() const;
    // How many connections clients have opened so far.
    int connectionCount() const;

private:
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    QObject *m_root = nullptr; // lives on m_thread; parent of the listener and every connection
    quint16 m_port = 0;
};
