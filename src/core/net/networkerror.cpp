/*
 * Sorts curl result codes into failures worth repeating and into sentences for the user. The
 * factories pair a code with a text, and the two predicates look at the code alone, so the code a
 * factory picks also decides whether its error counts as transient.
 */
#include "core/net/networkerror.h"

#include <curl/curl.h>

bool NetworkError::isTransient() const
{
    switch (m_curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return true;
    // Certificate failures such as CURLE_PEER_FAILED_VERIFICATION end here as final, while a
    // failed handshake, CURLE_SSL_CONNECT_ERROR, is transient.
    default:
        return false;
    }
}

bool NetworkError::isMalformedURL() const
{
    return m_curlCode == CURLE_URL_MALFORMAT;
}

NetworkError NetworkError::fromCurlCode(int curlCode)
{
    // The texts desktop users already know from other applications.
    const char *text = nullptr;
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        text = "The request timed out.";
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        text = "A server with the specified hostname could not be found.";
        break;
    case CURLE_COULDNT_CONNECT:
        text = "Could not connect to the server.";
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        text = "The network connection was lost.";
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = "An SSL error has occurred and a secure connection to the server cannot be made.";
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        text = "The certificate for this server is invalid.";
        break;
    default:
        // Codes without a sentence above, such as CURLE_URL_MALFORMAT, get curl's own English
        // description.
        text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        break;
    }
    return NetworkError(curlCode, QString::fromUtf8(text));
}

NetworkError NetworkError::replyTooLarge()
{
    // CURLE_WRITE_ERROR is not among isTransient()'s codes, which keeps this error final. The size
    // in the text must follow HttpTransport::kMaxBodyBytes.
    return NetworkError(
        CURLE_WRITE_ERROR,
        QStringLiteral("The server’s reply is larger than 64 MiB and was not read."));
}

NetworkError NetworkError::cutShort(QString text)
{
    // This code makes isTransient() true; fromCurlCode() would put its general connection sentence
    // in place of the caller's text.
    return NetworkError(CURLE_PARTIAL_FILE, std::move(text));
}
