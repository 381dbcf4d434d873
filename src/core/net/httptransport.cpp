#include "core/net/httptransport.h"

#include "core/error.h"
#include "core/net/networkerror.h"

#include <curl/curl.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

// A download reads in large pieces: curl's 16 KiB default costs a receive, a poll and a write
// for every 16 KiB.
constexpr long kReceiveBufferBytes = 512 * 1024;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Everything one perform() call shares with curl's callbacks. No exception may unwind through
// curl's C frames: each callback catches everything, keeps it in callbackError and makes curl
// stop, and perform() rethrows it once curl has returned.
struct Exchange
{
    const HttpRequest *request = nullptr;
    const HttpTransport::Options *options = nullptr;
    std::stop_token stop;
    CURL *handle = nullptr;

    qint64 bodyLength = 0;
    qint64 bodySent = 0;

    HttpResponse response;
    bool headersComplete = false;
    std::exception_ptr callbackError;
};

size_t readBody(char *buffer, size_t size, size_t count, void *userData)
{
    auto *x = static_cast<Exchange *>(userData);
    try {
        const qint64 wanted = qMin<qint64>(qint64(size * count), x->bodyLength - x->bodySent);
        if (wanted <= 0)
            return 0;
        if (const std::optional<FileRange> &file = x->request->bodyFile) {
            // At its offset: the descriptor may be shared by the parts of one upload.
            ssize_t got = 0;
            do {
                got = ::pread(file->fd, buffer, size_t(wanted), off_t(file->offset + x->bodySent));
            } while (got < 0 && errno == EINTR);
            if (got <= 0) {
                // A file that shrank or failed must never be sent short: curl knows the length
                // and fails the transfer when the body ends early.
                x->callbackError = std::make_exception_ptr(
                    FileError(QStringLiteral("The file “%1” could not be read.").arg(file->name)));
                return CURL_READFUNC_ABORT;
            }
            x->bodySent += got;
            if (x->bodySent == x->bodyLength && file->atEnd)
                file->atEnd();
            return size_t(got);
        }
        memcpy(buffer, x->request->body.constData() + x->bodySent, size_t(wanted));
        x->bodySent += wanted;
        return size_t(wanted);
    } catch (...) {
        x->callbackError = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

int seekBody(void *userData, curl_off_t offset, int origin)
{
    auto *x = static_cast<Exchange *>(userData);
    if (origin != SEEK_SET || offset < 0 || offset > x->bodyLength)
        return CURL_SEEKFUNC_CANTSEEK;
    x->bodySent = offset;
    return CURL_SEEKFUNC_OK;
}

size_t writeBody(char *data, size_t size, size_t count, void *userData)
{
    auto *x = static_cast<Exchange *>(userData);
    const size_t total = size * count;
    try {
        long status = 0;
        curl_easy_getinfo(x->handle, CURLINFO_RESPONSE_CODE, &status);
        if (x->options->sink && isSuccessStatus(status)) {
            x->options->sink(data, qint64(total));
        } else {
            // A reply read into memory is bounded: an endless or huge one must end the request,
            // not the process.
            if (qint64(total) > HttpTransport::kMaxBodyBytes - x->response.body.size()) {
                x->callbackError = std::make_exception_ptr(NetworkError::replyTooLarge());
                return CURL_WRITEFUNC_ERROR;
            }
            x->response.body.append(data, qsizetype(total));
        }
        return total;
    } catch (...) {
        x->callbackError = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
}

size_t readHeader(char *data, size_t size, size_t count, void *userData)
{
    auto *x = static_cast<Exchange *>(userData);
    const size_t total = size * count;
    try {
        const QByteArray line = QByteArray(data, qsizetype(total)).trimmed();
        if (line.startsWith("HTTP/")) {
            // A new status line (after a 100 Continue, say) starts the header block afresh.
            x->response.headers.clear();
            x->headersComplete = false;
        } else if (line.isEmpty()) {
            x->headersComplete = true;
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
            x->response.headers.append(
                {line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
        }
        return total;
    } catch (...) {
        x->callbackError = std::current_exception();
        return 0;
    }
}

int reportProgress(void *userData, curl_off_t downloadTotal, curl_off_t downloadNow,
                   curl_off_t uploadTotal, curl_off_t uploadNow)
{
    auto *x = static_cast<Exchange *>(userData);
    if (x->stop.stop_requested())
        return 1;
    try {
        if (x->options->progress) {
            if (x->request->hasBody())
                x->options->progress(qint64(uploadNow), qint64(uploadTotal));
            else
                x->options->progress(qint64(downloadNow), qint64(downloadTotal));
        }
        return 0;
    } catch (...) {
        x->callbackError = std::current_exception();
        return 1;
    }
}

} // namespace

// Easy handles kept between calls: each one holds its live connections, DNS cache and TLS
// sessions, so consecutive requests of a client reuse a connection.
class HttpTransport::HandlePool
{
public:
    // A handle for one request, given back when the request ends, however it ends.
    class Lease
    {
    public:
        explicit Lease(HandlePool &pool) : m_pool(pool), m_handle(pool.take())
        {
            if (!m_handle)
                throw NetworkError::fromCurlCode(CURLE_FAILED_INIT);
        }
        ~Lease() { m_pool.give(m_handle); }
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        CURL *handle() const { return m_handle; }

    private:
        HandlePool &m_pool;
        CURL *m_handle;
    };

    ~HandlePool()
    {
        for (CURL *handle : m_idle)
            curl_easy_cleanup(handle);
    }

    CURL *take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                CURL *handle = m_idle.back();
                m_idle.pop_back();
                return handle;
            }
        }
        return curl_easy_init();
    }

    void give(CURL *handle)
    {
        curl_easy_reset(handle);
        std::lock_guard lock(m_mutex);
        m_idle.push_back(handle);
    }

private:
    std::mutex m_mutex;
    std::vector<CURL *> m_idle;
};

HttpTransport::HttpTransport(Timeouts timeouts)
    : m_timeouts(timeouts), m_handles(std::make_unique<HandlePool>())
{
    initCurlOnce();
}

HttpTransport::~HttpTransport() = default;

namespace {

struct HeaderListFree
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListFree>;

// The request's headers as curl sends them.
HeaderList headerList(const HttpRequest &request)
{
    curl_slist *headerList = nullptr;
    bool typeGiven = false;
    for (const auto &[name, value] : request.headers) {
        typeGiven = typeGiven || name.compare("content-type", Qt::CaseInsensitive) == 0;
        headerList = curl_slist_append(headerList, QByteArray(name + ": " + value).constData());
    }
    // curl would otherwise add a form Content-Type of its own and an Expect: 100-continue.
    if (!typeGiven)
        headerList = curl_slist_append(headerList, "Content-Type:");
    headerList = curl_slist_append(headerList, "Expect:");
    return HeaderList(headerList);
}

// Every option but the method: the address and headers, TLS, the limits, and the callbacks into
// the exchange.
void setOptions(Exchange &x, curl_slist *headerList, const HttpTimeouts &timeouts)
{
    CURL *handle = x.handle;
    const HttpRequest &request = *x.request;
    curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeouts.noDataSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeouts.capSeconds);
    if (x.options->sink)
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &x);
}

// The method, and for PUT and POST the body.
void setMethod(Exchange &x)
{
    CURL *handle = x.handle;
    const QByteArray &method = x.request->method;
    if (method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (method == "PUT" || method == "POST") {
        // A known length, read through the callback, never chunked; the seek callback lets curl
        // restart the body at its first byte.
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, curl_off_t(x.bodyLength));
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(handle, CURLOPT_READDATA, &x);
        curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, seekBody);
        curl_easy_setopt(handle, CURLOPT_SEEKDATA, &x);
        if (method == "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "POST");
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.constData());
    }
}

// What the ended transfer comes to: the reply, or the failure to throw.
HttpResponse outcome(Exchange &x, CURLcode code, long status)
{
    if (x.callbackError)
        std::rethrow_exception(x.callbackError);
    if (code == CURLE_ABORTED_BY_CALLBACK && x.stop.stop_requested())
        throw CancelledError();
    x.response.status = int(status);
    if (code == CURLE_OK)
        return std::move(x.response);
    // The server refused an upload early: its complete reply says more than the broken send.
    if ((code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR) && status >= 300 &&
        x.headersComplete)
        return std::move(x.response);
    if (code == CURLE_READ_ERROR || code == CURLE_WRITE_ERROR)
        throw FileError(QString::fromUtf8(curl_easy_strerror(code)));
    throw NetworkError::fromCurlCode(code);
}

} // namespace

HttpResponse HttpTransport::perform(const HttpRequest &request, std::stop_token stop,
                                    const Options &options) const
{
    if (stop.stop_requested())
        throw CancelledError();

    Exchange x;
    x.request = &request;
    x.options = &options;
    x.stop = stop;
    x.bodyLength = request.bodyFile ? request.bodyFile->length : request.body.size();

    const HandlePool::Lease lease(*m_handles);
    x.handle = lease.handle();
    const HeaderList headers = headerList(request);
    setOptions(x, headers.get(), m_timeouts);
    setMethod(x);

    const CURLcode code = curl_easy_perform(x.handle);
    long status = 0;
    curl_easy_getinfo(x.handle, CURLINFO_RESPONSE_CODE, &status);
    return outcome(x, code, status);
}
