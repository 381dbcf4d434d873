#pragma once

#include "core/error.h"

// A failure of the network exchange itself (no reply, time-out, TLS), as opposed to a reply that
// says no. Serves both the R2 client and the Cloudflare API client. Carries the curl code so the
// retry policy can tell a dropped connection from a final failure.
class NetworkError : public CairnboxError
{
public:
    NetworkError(int curlCode, QString text) : CairnboxError(std::move(text)), m_curlCode(curlCode)
    {}

    int curlCode() const { return m_curlCode; }
    // True for the failures worth repeating: time-outs, refused or dropped connections, name
    // resolution, a broken reply at the HTTP level, a failed TLS handshake.
    bool isTransient() const;
    // The request could not be built into a URL curl accepts.
    bool isMalformedURL() const;

    // The user-facing error for a curl result code.
    static NetworkError fromCurlCode(int curlCode);
    // A reply body longer than the transport holds in memory; final, never retried.
    static NetworkError replyTooLarge();
    // A reply body that ended before all of it came, which curl could not tell (no length was
    // given): worth repeating, like a connection lost mid-body, but shown with `text`.
    static NetworkError cutShort(QString text);

private:
    int m_curlCode;
};
