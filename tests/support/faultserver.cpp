/*
 * Plays a scripted HTTP server over real loopback sockets. The constructor starts a thread whose
 * listener wraps each accepted socket in a Connection, which buffers bytes, cuts out one request
 * at a time and asks State::record() for the reply. That reply comes from the rule, else the
 * queue, else the fallback, and perform() turns it into bytes, a closed socket or silence. Test
 * threads and connections meet in the shared State, under its mutex. Sockets belong to the server
 * thread, so setup and teardown are run there by blocking calls.
 */
#include "support/faultserver.h"

#include "core/net/httptransport.h"

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <optional>

// Owned jointly by the server and its connections. The mutex covers what test threads set or read;
// the transport is used without it, by forwarded() on the server thread alone.
struct FaultServer::State
{
    mutable QMutex mutex;
    QQueue<Reply> queue;
    Reply fallback = Reply::status(500, {}, {});
    QList<Request> requests;
    int connections = 0;
    Rule rule;
    QUrl upstream;
    HttpTransport transport;

    // Whether the next request is to be refused as soon as its head is in.
    bool nextRefusesEarly() const
    {
        // Only peeks: the reply stays queued until record() takes it. The rule is not asked here.
        QMutexLocker lock(&mutex);
        const Reply &next = queue.isEmpty() ? fallback : queue.head();
        return next.action == Reply::Action::RefuseBeforeBody;
    }

    // Logs the request and picks its reply. A reply from the rule leaves the queue untouched: with
    // 503 and 200 queued and a rule answering the first request with 404, the second request gets
    // the 503.
    Reply record(Request request)
    {
        Rule ruleNow;
        {
            QMutexLocker lock(&mutex);
            // Copied so that the rule runs with the mutex released; a slow rule then does not
            // block a test thread, and setRule() may replace it meanwhile.
            ruleNow = rule;
        }
        std::optional<Reply> ruled = ruleNow ? ruleNow(request) : std::nullopt;
        Reply reply;
        {
            QMutexLocker lock(&mutex);
            // Logged before any answer is sent, so a client that has its reply will find its
            // request in requests().
            requests.append(request);
            reply = ruled ? *ruled : queue.isEmpty() ? fallback : queue.dequeue();
        }
        // Done outside the lock because it waits for the upstream. The result is a fresh reply, so
        // a delay set on the forwarding one does not carry over.
        return reply.action == Reply::Action::Forward ? forwarded(request) : reply;
    }

    // The upstream's answer to the request, as a reply of this server.
    Reply forwarded(const Request &request)
    {
        // Blocks the server thread until the upstream has answered, so other connections wait too.
        QUrl to;
        {
            QMutexLocker lock(&mutex);
            to = upstream;
        }
        HttpRequest sent;
        sent.method = request.method;
        sent.url = to.toString(QUrl::FullyEncoded).toUtf8() + request.target;
        for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
            // Names were lower-cased by parseHead(), so exact comparison works. These three
            // describe the client's connection to this server, not the one to the upstream.
            if (it.key() != "host" && it.key() != "content-length" && it.key() != "connection")
                sent.headers.append({it.key(), it.value()});
        }
        sent.body = request.body;
        const HttpResponse response = transport.perform(sent, {});
        Reply reply;
        reply.statusCode = response.status;
        for (const auto &[name, value] : response.headers) {
            // The body is already whole here, so a chunked header would misdescribe it. The
            // upstream's Content-Length is kept, which matters for HEAD: the body is empty, yet
            // the client must see the object's size and not 0.
            if (name != "transfer-encoding" && name != "connection")
                reply.headers.append({name, value});
        }
        reply.body = response.body;
        return reply;
    }
};

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 412:
        return "Precondition Failed";
    case 416:
        return "Range Not Satisfiable";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Clients go by the number, so an unlisted status such as 418 still works, as "418
        // Status".
        return "Status";
    }
}

// One accepted connection: reads requests one at a time and answers each with the next reply.
// While a reply is pending (delayed, stalled or dropped) later requests on it wait in the buffer.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, std::shared_ptr<FaultServer::State> state, QObject *parent)
        : QObject(parent), m_socket(socket), m_state(std::move(state))
    {
        // Takes the socket over from the listener, so that it is deleted together with this
        // object.
        m_socket->setParent(this);
        // Bytes are collected even while a reply is pending; serveBuffered() then returns at once,
        // and perform() calls it again later.
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            m_buffer += m_socket->readAll();
            serveBuffered();
        });
        // Deletion is deferred because the signal can arrive while a method of this object is
        // still running.
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    struct Head
    {
        FaultServer::Request request;
        // Counts the blank line too, so the body starts at exactly this offset in the buffer.
        qsizetype headLength = 0;
        bool keepAlive = true;
    };

    void serveBuffered()
    {
        while (!m_busy) {
            // Nothing leaves the buffer until the request is whole, so the head is parsed afresh
            // each time more of the body arrives.
            std::optional<Head> head = parseHead();
            if (!head)
                return;
            const QByteArray coding = head->request.headers.value("transfer-encoding").toLower();
            // The end of a body is found by Content-Length alone; a chunked one could not be told
            // apart from the next request.
            if (!coding.isEmpty() && coding != "identity") {
                refuse(std::move(head->request), "chunked request bodies are not supported\n");
                return;
            }
            bool lengthOk = true;
            // A missing header counts as 0, so a plain GET is complete with its head. An empty or
            // non-numeric value fails to convert and is refused.
            const QByteArray lengthText = head->request.headers.value("content-length", "0");
            const qint64 length = lengthText.toLongLong(&lengthOk);
            if (!lengthOk || length < 0) {
                refuse(std::move(head->request), "bad Content-Length\n");
                return;
            }
            // With a 120-byte head and a length of 5300, a buffer of 4000 bytes holds 3880 of the
            // body, so more must come. Subtracting, instead of adding the length to the head,
            // cannot overflow on a huge Content-Length.
            if (m_buffer.size() - head->headLength < length) {
                if (m_state->nextRefusesEarly()) {
                    m_busy = true;
                    // The request is logged with an empty body, since the part that did arrive is
                    // not copied.
                    perform(m_state->record(std::move(head->request)), false, false);
                    return;
                }
                // Such a client holds its body back until it gets this interim answer. The flag
                // keeps it from being sent again for each piece of the body.
                if (!m_continueSent &&
                    head->request.headers.value("expect").toLower() == "100-continue") {
                    m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                    m_continueSent = true;
                }
                return;
            }
            head->request.body = m_buffer.mid(head->headLength, length);
            // Whatever follows stays in the buffer as the start of the next request.
            m_buffer.remove(0, head->headLength + length);
            m_continueSent = false;
            m_busy = true;

            // Read before the request is moved away on the next line.
            const bool headOnly = head->request.method == "HEAD";
            FaultServer::Reply reply = m_state->record(std::move(head->request));
            if (reply.delayMs > 0) {
                // With this object as context, the timer is dropped if the client disconnects
                // during the delay. Reply and head are captured by copy, as the locals are gone by
                // then.
                QTimer::singleShot(reply.delayMs, this, [this, reply, headOnly, head] {
                    perform(reply, headOnly, head->keepAlive);
                });
            } else {
                perform(reply, headOnly, head->keepAlive);
            }
        }
    }

    // The request line and headers, once all of them have arrived.
    std::optional<Head> parseHead() const
    {
        const qsizetype end = m_buffer.indexOf(kHeaderEnd);
        if (end < 0)
            return std::nullopt;
        Head head;
        head.headLength = end + kHeaderEnd.size();
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        // value() yields an empty string for a missing part, so a malformed request line gives
        // empty fields and no failed index check.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        head.request.method = requestLine.value(0);
        head.request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            // A repeated header keeps its last value.
            head.request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                        lines[i].mid(colon + 1).trimmed());
        }
        const QByteArray connection = head.request.headers.value("connection").toLower();
        // HTTP/1.0 closes unless asked to keep the connection; HTTP/1.1 keeps it unless asked to
        // close.
        head.keepAlive =
            requestLine.value(2) == "HTTP/1.0" ? connection == "keep-alive" : connection != "close";
        return head;
    }

    // Bypasses record(), so no scripted reply is used up, though the request still shows in the
    // log.
    void refuse(FaultServer::Request request, const QByteArray &why)
    {
        m_busy = true;
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->requests.append(std::move(request));
        }
        m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: " +
                        QByteArray::number(why.size()) + "\r\nConnection: close\r\n\r\n" + why);
        // Closes after the pending bytes have been written, so the answer is not lost.
        m_socket->disconnectFromHost();
    }

    // The connection becomes free again only after a Respond that leaves it open. The other paths
    // keep m_busy set, so nothing further in the buffer is served.
    void perform(const FaultServer::Reply &reply, bool headOnly, bool keepAlive)
    {
        using Action = FaultServer::Reply::Action;
        switch (reply.action) {
        case Action::Respond: {
            bool closes = !keepAlive || reply.endsAtClose;
            for (const auto &[name, value] : reply.headers)
                closes = closes || (name.toLower() == "connection" && value.toLower() == "close");
            m_socket->write(headBytes(reply));
            // A HEAD reply keeps the Content-Length of the body it leaves out.
            if (!headOnly)
                m_socket->write(reply.body);
            if (closes) {
                m_socket->disconnectFromHost();
                return;
            }
            m_busy = false;
            // A request that is already buffered may bring no further readyRead, so it has to be
            // picked up here.
            serveBuffered();
            return;
        }
        case Action::DropBeforeReply:
            m_socket->disconnectFromHost();
            return;
        case Action::RefuseBeforeBody:
            // The body is never read: closing with it unread resets the connection under the
            // client's upload, as a server that refuses early does.
            m_socket->write(headBytes(reply) + reply.body);
            m_socket->disconnectFromHost();
            return;
        case Action::DropMidBody:
            m_socket->write(headBytes(reply));
            // With a 1000-byte body and 300 bytes before the drop, the head promises 1000 and 300
            // follow, so the client sees a short body.
            if (!headOnly)
                m_socket->write(reply.body.left(reply.bodyBytesBeforeDrop));
            m_socket->disconnectFromHost();
            return;
        case Action::Stall:
            return;
        case Action::Forward:
            // record() has already turned it into the upstream's reply.
            return;
        }
    }

    static QByteArray headBytes(const FaultServer::Reply &reply)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.statusCode) + ' ' +
                          reasonPhrase(reply.statusCode) + "\r\n";
        bool hasLength = false;
        for (const auto &[name, value] : reply.headers) {
            hasLength = hasLength || name.toLower() == "content-length";
            head += name + ": " + value + "\r\n";
        }
        // A length given by the script is sent as it stands, even if it differs from the body's
        // size.
        if (!hasLength && !reply.endsAtClose)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        return head + "\r\n";
    }

    QTcpSocket *m_socket;
    std::shared_ptr<FaultServer::State> m_state;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_continueSent = false;
};

} // namespace

FaultServer::Reply FaultServer::Reply::ok(QByteArray body, QByteArray contentType)
{
    return status(200, std::move(body), std::move(contentType));
}

FaultServer::Reply FaultServer::Reply::status(int status, QByteArray body, QByteArray contentType)
{
    Reply reply;
    reply.statusCode = status;
    reply.body = std::move(body);
    if (!contentType.isEmpty())
        reply.headers.append({"Content-Type", std::move(contentType)});
    return reply;
}

FaultServer::Reply FaultServer::Reply::refuseBeforeBody(int status, QByteArray body)
{
    Reply reply = Reply::status(status, std::move(body));
    reply.action = Action::RefuseBeforeBody;
    // Tells the client not to reuse the connection, which perform() closes.
    reply.headers.append({QByteArray("Connection"), QByteArray("close")});
    return reply;
}

FaultServer::Reply FaultServer::Reply::drop()
{
    Reply reply;
    reply.action = Action::DropBeforeReply;
    return reply;
}

FaultServer::Reply FaultServer::Reply::dropMidBody(int status, QByteArray body,
                                                   qint64 bytesBeforeDrop)
{
    Reply reply = Reply::status(status, std::move(body));
    reply.action = Action::DropMidBody;
    reply.bodyBytesBeforeDrop = bytesBeforeDrop;
    return reply;
}

FaultServer::Reply FaultServer::Reply::endingAtClose(QByteArray body)
{
    Reply reply = Reply::ok(std::move(body), "application/octet-stream");
    reply.headers.append({QByteArray("Connection"), QByteArray("close")});
    reply.endsAtClose = true;
    return reply;
}

FaultServer::Reply FaultServer::Reply::stall()
{
    Reply reply;
    reply.action = Action::Stall;
    return reply;
}

FaultServer::Reply FaultServer::Reply::forward()
{
    Reply reply;
    reply.action = Action::Forward;
    return reply;
}

// The root object has no parent, as one with a parent could not be moved to another thread.
FaultServer::FaultServer()
    : m_state(std::make_shared<State>()), m_thread(std::make_unique<QThread>()), m_root(new QObject)
{
    m_root->moveToThread(m_thread.get());
    m_thread->start();
    QString error;
    // The listener must be created on the thread that will serve it. Blocking makes the reference
    // to the local error valid and ensures that m_port is set before the constructor returns.
    QMetaObject::invokeMethod(
        m_root,
        [this, &error] {
            auto *listener = new QTcpServer(m_root);
            // Port 0 lets the system pick a free one, so several servers can run side by side.
            if (!listener->listen(QHostAddress::LocalHost, 0)) {
                error = listener->errorString();
                return;
            }
            m_port = listener->serverPort();
            QObject::connect(listener, &QTcpServer::newConnection, m_root, [this, listener] {
                // One signal may stand for several waiting connections, so all are taken.
                while (QTcpSocket *socket = listener->nextPendingConnection()) {
                    {
                        QMutexLocker lock(&m_state->mutex);
                        ++m_state->connections;
                    }
                    new Connection(socket, m_state, m_root);
                }
            });
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        qFatal("FaultServer could not listen on 127.0.0.1: %s", qPrintable(error));
}

FaultServer::~FaultServer()
{
    // Sockets and their timers belong to the server thread: delete them there, then end it.
    QMetaObject::invokeMethod(
        m_root,
        [this] {
            // A copy, because each deletion removes an entry from the root's own list.
            const QObjectList children = m_root->children();
            qDeleteAll(children);
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    // Allowed from this thread because the server thread has ended by now.
    delete m_root;
}

QUrl FaultServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FaultServer::enqueue(Reply reply)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->queue.enqueue(std::move(reply));
}

void FaultServer::setFallback(Reply reply)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->fallback = std::move(reply);
}

void FaultServer::setRule(Rule rule)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->rule = std::move(rule);
}

void FaultServer::setUpstream(QUrl upstream)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->upstream = std::move(upstream);
}

QList<FaultServer::Request> FaultServer::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    // Returns a snapshot; requests arriving later do not show in it.
    return m_state->requests;
}

int FaultServer::connectionCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->connections;
}
