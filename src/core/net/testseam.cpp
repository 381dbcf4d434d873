/*
 * Reads base URLs from environment variables and hands them on only when loopbackURL() accepts
 * them; otherwise the caller gets nullopt.
 */
#include "core/net/testseam.h"

#include <QString>

namespace TestSeam {

std::optional<QUrl> loopbackURL(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    // port() is -1 when the URL names none, so relying on the scheme's default port is refused.
    if (!url.isValid() || url.port() <= 0 || !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host();
    if (host != QLatin1String("127.0.0.1") && host != QLatin1String("::1") &&
        host != QLatin1String("localhost"))
        return std::nullopt;
    return url;
}

std::optional<QUrl> s3Endpoint()
{
    return loopbackURL(qEnvironmentVariable("CAIRNBOX_S3_ENDPOINT"));
}

std::optional<QUrl> cloudflareAPI()
{
    return loopbackURL(qEnvironmentVariable("CAIRNBOX_CLOUDFLARE_API"));
}

} // namespace TestSeam
