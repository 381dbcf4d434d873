#pragma once

#include "core/net/httprequest.h"

#include <functional>
#include <memory>
#include <stop_token>

// The limits of one request: how long to wait for a connection, how long without a single byte
// in either direction, and the cap on the whole request.
struct HttpTimeouts
{
    long connectSeconds = 60;
    long noDataSeconds = 60;
    long capSeconds = 86400;
};

// The HTTP transport on libcurl: one per R2 client (or API client), keeping its own connections
// alive between calls. perform() is synchronous and thread-safe; it runs on the I/O pool.
//
// Failures throw: NetworkError (no usable reply, or one too large to hold), CancelledError (the
// stop token fired), FileError (a body file could not be read or the sink could not write), and
// whatever a caller's callback threw. A reply with any status is a result, not a failure.
class HttpTransport
{
public:
    // (bytes so far, expected total) of the body being sent, or of the reply body when the
    // request has none. Called on the worker thread.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Receives the body of a 2xx reply instead of memory (bodies of other statuses stay in
    // memory, for the error document). May throw; the exception ends the request and is rethrown.
    using BodySink = std::function<void(const char *data, qint64 size)>;

    struct Options
    {
        Progress progress;
        BodySink sink;
    };

    using Timeouts = HttpTimeouts;

    // The largest reply body held in memory (a listing page of 1000 keys of 1024 bytes, all
    // percent-encoded, is under 4 MiB); a longer one fails with NetworkError::replyTooLarge().
    // A sink takes any length.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

    explicit HttpTransport(Timeouts timeouts = {});
    ~HttpTransport();
    HttpTransport(const HttpTransport &) = delete;
    HttpTransport &operator=(const HttpTransport &) = delete;

    HttpResponse perform(const HttpRequest &request, std::stop_token stop,
                         const Options &options = {}) const;

private:
    class HandlePool;
    Timeouts m_timeouts;
    std::unique_ptr<HandlePool> m_handles;
};
